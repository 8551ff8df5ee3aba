#include "model/InputShowListForm.h"
#include "ui_InputShowListForm.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/ImportMapping.h"
#include "model/InputWidgetForm.h"
#include "model/ModelLink.h"
#include "platform/Deadline.h"
#include "ui/ReceiverCheck.h"
#include "ui/ShowToopTipsForm.h"
#include "update/ProgressForm.h"

#include <QDebug>

InputShowListForm::InputShowListForm(QWidget* parent) : QWidget(parent), ui(new Ui::InputShowListForm) {
    ui->setupUi(this);
    QLabel* rows[RowsPerPage] = {ui->label01, ui->label02, ui->label03, ui->label04, ui->label05,
                                 ui->label06, ui->label07, ui->label08, ui->label09, ui->label10,
                                 ui->label11, ui->label12, ui->label13, ui->label14, ui->label15,
                                 ui->label16, ui->label17, ui->label18, ui->label19, ui->label20};
    for (int r = 0; r < RowsPerPage; ++r)
        m_rows[r] = rows[r];
    connect(ui->leftPage, &QPushButton::clicked, this, &InputShowListForm::onLeftPage);
    connect(ui->rightPage, &QPushButton::clicked, this, &InputShowListForm::onRightPage);
    connect(this, &InputShowListForm::ShowInputWidget, this, &InputShowListForm::openMappingDialog);
    refreshList();
}

InputShowListForm::~InputShowListForm() { delete ui; }

void InputShowListForm::refreshList() {
    m_names.clear();
    const QStringList& file = DataManager::instance()->importFileNames;
    m_names.reserve(file.size());
    // The names are the file's bytes, one Latin-1 character each; shown in
    // the transmitter's encoding.
    for (const QString& n : file)
        m_names << ImportMapping::displayName(n.toLatin1());
    m_page = 0;
    m_pageCount = (m_names.size() + RowsPerPage - 1) / RowsPerPage;
    showPage();
}

void InputShowListForm::showPage() {
    const int first = m_page * RowsPerPage;
    for (int r = 0; r < RowsPerPage; ++r) {
        const int i = first + r;
        QLabel* label = m_rows[r];
        if (i < m_names.size()) {
            label->setText(QStringLiteral("%1. %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(m_names.at(i)));
            if (label->isHidden())
                label->setVisible(true);
        } else {
            label->clear();
            if (!label->isHidden())
                label->setVisible(false);
        }
    }
    ui->leftPage->setVisible(m_page > 0);
    ui->rightPage->setVisible(m_page < m_pageCount - 1);
    ui->pageTest->setText(QStringLiteral("%1/%2").arg(m_pageCount > 0 ? m_page + 1 : 0).arg(m_pageCount));
}

void InputShowListForm::onLeftPage() {
    if (m_page <= 0)
        return;
    --m_page;
    showPage();
}

void InputShowListForm::onRightPage() {
    if (m_page >= m_pageCount - 1)
        return;
    ++m_page;
    showPage();
}

void InputShowListForm::on_pushButton_2_clicked() { emit restartWidget(); }

void InputShowListForm::on_pushButton_clicked() {
    ReceiverCheck::waitForLink();
    USBManager* usb = USBManager::getInstance();
    usb->replyCmd = 0;
    if (!ModelLink::enterMode(3, Deadline(ReceiverCheck::WindowMs))) {
        qDebug() << "刷新失败！未进入模型导出模式！未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
        ShowToopTipsForm::ask(window(), tr("提示"),
                              tr("刷新失败！未进入模型导出模式！未接收到遥控器返回数据，等待超时!"), tr("确定"));
        return;
    }
    if (!ReceiverCheck::run(this))
        return;
    ModelLink::send(0x6C, 0, 1);
    usb->getCommand();
    {
        ProgressForm progress(window(), tr("加载导入模型"), ProgressForm::ModelList, QString());
        if (progress.exec() != QDialog::Accepted)
            return;
    }
    emit ShowInputWidget();
}

void InputShowListForm::openMappingDialog() {
    InputWidgetForm dialog(window());
    dialog.exec();
}
