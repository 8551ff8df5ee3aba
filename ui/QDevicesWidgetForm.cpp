#include "ui/QDevicesWidgetForm.h"
#include "ui_QDevicesWidgetForm.h"

#include "model/InputShowListForm.h"
#include "model/InputStartWidget.h"
#include "model/OutPutWidgetForm.h"
#include "model/OutputStartForm.h"
#include "ui/ReceiverCheck.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

QDevicesWidgetForm::QDevicesWidgetForm(QWidget* parent) : QWidget(parent), ui(new Ui::QDevicesWidgetForm) {
    ui->setupUi(this);
    auto* update = new QWidget(ui->stackedWidget);
    update->setObjectName(QStringLiteral("UpdateWidgetForm"));
    m_outputStart = new OutputStartForm(ui->stackedWidget);
    m_inputStart = new InputStartWidget(ui->stackedWidget);
    m_outputList = new OutPutWidgetForm(ui->stackedWidget);
    m_inputList = new InputShowListForm(ui->stackedWidget);
    ui->stackedWidget->addWidget(update);
    ui->stackedWidget->addWidget(m_outputStart);
    ui->stackedWidget->addWidget(m_inputStart);
    ui->stackedWidget->addWidget(m_outputList);
    ui->stackedWidget->addWidget(m_inputList);
    connect(m_outputStart, &OutputStartForm::nextWidget, this, &QDevicesWidgetForm::onSetQDevicesWidget);
    connect(m_inputStart, &InputStartWidget::nextWidget, this, &QDevicesWidgetForm::onSetQDevicesWidget);
    connect(m_outputList, &OutPutWidgetForm::nextWidget, this, &QDevicesWidgetForm::onSetQDevicesWidget);
    connect(m_outputList, &OutPutWidgetForm::restartWidget, m_outputStart, &OutputStartForm::on_pushButton_clicked);
    connect(m_inputList, &InputShowListForm::restartWidget, m_inputStart, &InputStartWidget::on_pushButton_clicked);
    QPushButton* buttons[] = {ui->pushButton01, ui->pushButton02, ui->pushButton03};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setProperty("name", i);
        connect(buttons[i], &QPushButton::clicked, this, &QDevicesWidgetForm::onGoToPage);
    }
    resetButtons(0);
}

QDevicesWidgetForm::~QDevicesWidgetForm() { delete ui; }

int QDevicesWidgetForm::currentInnerPage() const { return ui->stackedWidget->currentIndex(); }

void QDevicesWidgetForm::highlight(int index) {
    QPushButton* buttons[] = {ui->pushButton01, ui->pushButton02, ui->pushButton03};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setProperty("selected", i == index);
        buttons[i]->style()->unpolish(buttons[i]);
        buttons[i]->style()->polish(buttons[i]);
    }
}

void QDevicesWidgetForm::resetButtons(int index) {
    if (index == 0 || index == 100) {
        highlight(index == 0 ? 0 : -1);
        ui->stackedWidget->setCurrentIndex(0);
        return;
    }
    ui->stackedWidget->setCurrentIndex(index);
}

void QDevicesWidgetForm::stepBack() {
    const int current = ui->stackedWidget->currentIndex();
    if (current == 4)
        ui->stackedWidget->setCurrentIndex(2);
    else if (current == 3)
        ui->stackedWidget->setCurrentIndex(1);
}

void QDevicesWidgetForm::refreshUpdatePage() {}

void QDevicesWidgetForm::onGoToPage() {
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int index = name.toInt(&ok);
    if (!name.isValid() || !ok)
        return;
    highlight(index);
    ui->stackedWidget->setCurrentIndex(index);
}

void QDevicesWidgetForm::onSetQDevicesWidget(int index) {
    switch (index) {
    case 1:
        highlight(1);
        ui->stackedWidget->setCurrentIndex(1);
        ReceiverCheck::run(this);
        return;
    case 2:
        ui->stackedWidget->setCurrentIndex(2);
        ReceiverCheck::run(this);
        return;
    case 3:
        m_outputList->refresh();
        break;
    case 4:
        m_inputList->refresh();
        break;
    default:
        break;
    }
    resetButtons(index);
}

void QDevicesWidgetForm::onInitBtn(QString file, QString expor, QString impor) {
    Q_UNUSED(file);
    ui->pushButton02->setVisible(expor == QLatin1String("1"));
    ui->pushButton03->setVisible(impor == QLatin1String("1"));
}

void QDevicesWidgetForm::onSwitchUI() {}
