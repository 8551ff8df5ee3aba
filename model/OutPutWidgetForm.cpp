/*
 * Paged check-box list of the transmitter's used models, for choosing which ones to export.
 * refreshList() copies the used entries, and m_checked holds one tick per entry across all pages,
 * with m_ticked as their count. showPage() maps the current page onto the 20 fixed boxes. The
 * export button writes the ticked entries to DataManager::exportList, asks for a path, and runs
 * the export inside a ProgressForm dialog. A 500 ms timer runs only while the page is shown and
 * keeps the select-all box in step with the ticks.
 */
#include "model/OutPutWidgetForm.h"
#include "ui_OutPutWidgetForm.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/ModelFile.h"
#include "model/ModelLink.h"
#include "ui/FileChooser.h"
#include "ui/ReceiverCheck.h"
#include "ui/ShowToopTipsForm.h"
#include "update/ProgressForm.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

OutPutWidgetForm::OutPutWidgetForm(QWidget* parent) : QWidget(parent), ui(new Ui::OutPutWidgetForm) {
    ui->setupUi(this);
    QCheckBox* rows[RowsPerPage] = {ui->checkBox01, ui->checkBox02, ui->checkBox03, ui->checkBox04, ui->checkBox05,
                                    ui->checkBox06, ui->checkBox07, ui->checkBox08, ui->checkBox09, ui->checkBox10,
                                    ui->checkBox11, ui->checkBox12, ui->checkBox13, ui->checkBox14, ui->checkBox15,
                                    ui->checkBox16, ui->checkBox17, ui->checkBox18, ui->checkBox19, ui->checkBox20};
    for (int r = 0; r < RowsPerPage; ++r) {
        m_rows[r] = rows[r];
        // The row number is stored as a property so that one slot can tell which box sent the
        // click.
        rows[r]->setProperty("name", r);
        connect(rows[r], &QCheckBox::clicked, this, &OutPutWidgetForm::onBtnBottomFunction);
    }
    connect(ui->checkAll, &QCheckBox::clicked, this, &OutPutWidgetForm::onCheckStateSet);
    connect(ui->leftPage, &QPushButton::clicked, this, &OutPutWidgetForm::onLeftPage);
    connect(ui->rightPage, &QPushButton::clicked, this, &OutPutWidgetForm::onRightPage);
    // 500 ms between select-all checks.
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &OutPutWidgetForm::handleTimeout);
    refreshList();
}

OutPutWidgetForm::~OutPutWidgetForm() { delete ui; }

void OutPutWidgetForm::refreshList() {
    m_entries.clear();
    for (const ModelListEntry& e : qAsConst(DataManager::instance()->modelList))
        if (e.used == 1)
            m_entries.append(e);
    m_checked.fill(false, m_entries.size());
    m_ticked = 0;
    m_page = 0;
    // The page count is rounded up: 45 entries give 3 pages, and none give 0.
    m_pageCount = (m_entries.size() + RowsPerPage - 1) / RowsPerPage;
    ui->checkAll->setChecked(false);
    showPage();
}

QStringList OutPutWidgetForm::shownNames() const {
    QStringList out;
    out.reserve(m_entries.size());
    for (const ModelListEntry& e : m_entries)
        out << e.name;
    return out;
}

void OutPutWidgetForm::showPage() {
    const int first = m_page * RowsPerPage;
    for (int r = 0; r < RowsPerPage; ++r) {
        QCheckBox* box = m_rows[r];
        const int i = first + r;
        if (i < m_entries.size()) {
            box->setText(m_entries.at(i).name);
            box->setChecked(m_checked.at(i));
            if (box->isHidden())
                box->setVisible(true);
        } else {
            // Boxes past the last entry are unticked and hidden.
            box->setChecked(false);
            if (!box->isHidden())
                box->setVisible(false);
        }
    }
    ui->leftPage->setVisible(m_page > 0);
    ui->rightPage->setVisible(m_page < m_pageCount - 1);
    // An empty list shows "0/0".
    ui->pageTest->setText(QStringLiteral("%1/%2").arg(m_pageCount > 0 ? m_page + 1 : 0).arg(m_pageCount));
    updateExportButton();
}

void OutPutWidgetForm::updateExportButton() { ui->pushButton->setEnabled(m_ticked > 0); }

void OutPutWidgetForm::onBtnBottomFunction() {
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int r = name.toInt(&ok);
    if (!ok || r < 0 || r >= RowsPerPage)
        return;
    // The row maps to an entry through the page: row 3 on page 1 is entry 23.
    const int i = m_page * RowsPerPage + r;
    if (i >= m_checked.size())
        return;
    const bool ticked = m_rows[r]->isChecked();
    // The count changes only when the tick really changes, so repeated signals cannot count one
    // row twice.
    if (m_checked.at(i) != ticked) {
        m_checked[i] = ticked;
        m_ticked += ticked ? 1 : -1;
    }
    updateExportButton();
}

void OutPutWidgetForm::onCheckStateSet() {
    const bool all = ui->checkAll->isChecked();
    // Select-all covers every entry on every page, not just the rows shown.
    m_checked.fill(all, m_entries.size());
    m_ticked = all ? m_entries.size() : 0;
    const int first = m_page * RowsPerPage;
    for (int r = 0; r < RowsPerPage; ++r)
        m_rows[r]->setChecked(all && first + r < m_entries.size());
    updateExportButton();
}

void OutPutWidgetForm::onLeftPage() {
    if (m_page <= 0)
        return;
    --m_page;
    showPage();
}

void OutPutWidgetForm::onRightPage() {
    if (m_page >= m_pageCount - 1)
        return;
    ++m_page;
    showPage();
}

void OutPutWidgetForm::clearTicks() {
    m_checked.fill(false, m_entries.size());
    m_ticked = 0;
    ui->checkAll->setChecked(false);
    for (QCheckBox* box : m_rows)
        box->setChecked(false);
    updateExportButton();
}

void OutPutWidgetForm::on_pushButton_2_clicked() {
    clearTicks();
    emit restartWidget();
}

// Control characters and characters not allowed in file names become '_'. For example, "A:B"
// becomes the fixed prefix, then "A_B", then ".kvdll".
QString OutPutWidgetForm::suggestedFileName(const QString& deviceName) {
    QString name = deviceName.trimmed();
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return QStringLiteral("Korvex01-") + name + QStringLiteral(".kvdll");
}

QString OutPutWidgetForm::withModelExtension(const QString& path) {
    // Any existing suffix is kept. "x.bin" stays as it is, while "models/tx" gets ".kvdll".
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".kvdll");
}

void OutPutWidgetForm::on_pushButton_clicked() {
    DataManager* dm = DataManager::instance();
    // The entries are collected in list order, and the export worker reads them from exportList.
    dm->exportList.clear();
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_checked.at(i))
            dm->exportList.append(m_entries.at(i));
    if (dm->exportList.isEmpty())
        return;
    // A model file's index has room for this many models and no more.
    if (dm->exportList.size() > ModelFile::MaxModels) {
        dm->exportList.clear();
        ShowToopTipsForm::ask(window(), tr("提示"),
                              tr("一个模型文件最多保存%1个模型，请减少勾选的模型!").arg(ModelFile::MaxModels),
                              tr("确定"));
        return;
    }
    const QString suggested = dm->fileDirectory.isEmpty()
                                  ? suggestedFileName(dm->currentDeviceName)
                                  : QDir(dm->fileDirectory).filePath(suggestedFileName(dm->currentDeviceName));
    QString path =
        FileChooser::instance()->saveFileName(this, tr("选择保存路径"), suggested, tr("Model File(*.kvdll)"));
    qDebug() << "path=" << path;
    if (path.isEmpty())
        return;
    path = withModelExtension(path);
    if (!ShowToopTipsForm::confirmReplace(window(), path))
        return;
    ReceiverCheck::waitForLink();
    {
        ProgressForm progress(window(), tr("模型导出..."), ProgressForm::ModelExport, path);
        // The export runs while the dialog is open. If the dialog is not accepted, the ticks and
        // exportList are left as they are.
        if (progress.exec() != QDialog::Accepted)
            return;
    }
    clearTicks();
    ReceiverCheck::waitForLink();
    // After the dialog closes, link mode 1 is requested once, and one reply is read.
    ModelLink::send(0x6C, 0, 1);
    USBManager::getInstance()->getCommand();
}

// The select-all box is ticked only when every entry is ticked and the list is not empty.
void OutPutWidgetForm::handleTimeout() {
    // Keeps the select-all box in step with the ticks made row by row.
    const bool all = !m_entries.isEmpty() && m_ticked == m_entries.size();
    if (ui->checkAll->isChecked() != all)
        ui->checkAll->setChecked(all);
    updateExportButton();
}

void OutPutWidgetForm::showEvent(QShowEvent* event) {
    // The timer runs only while the page is visible.
    m_timer.start();
    QWidget::showEvent(event);
}

void OutPutWidgetForm::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}
