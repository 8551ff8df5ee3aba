/*
 * Lets the user map the file's models onto the transmitter's slots and then starts the import.
 * ImportMapping m_map holds the whole state: the candidates, which are the file's models, the
 * rows, which are the slots, and which candidate each row holds. The candidate list and the row
 * widgets only display that state; showCandidates and showRows redraw them after each change. Each
 * change also calls handleTimeout, which a 500 ms timer repeats, to set button states and
 * counters. On confirmation the targets and names go to DataManager and a progress dialog runs.
 * The new order table is written only after that dialog is accepted.
 */
#include "model/InputWidgetForm.h"
#include "ui_InputWidgetForm.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/ModelLink.h"
#include "platform/Deadline.h"
#include "ui/PictureButton.h"
#include "ui/ReceiverCheck.h"
#include "ui/ShowToopTipsForm.h"
#include "update/ProgressForm.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>

InputWidgetForm::InputWidgetForm(QWidget* parent) : QDialog(parent), ui(new Ui::InputWidgetForm) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("模型导入"));
    // Its title row lies on the light card: a grey symbol.
    ui->closeBtn->setTitleLook(PictureButton::TitleLook::CloseOnLight);
    DataManager* dm = DataManager::instance();
    // Built from the transmitter's model list, its capacity and the names InputStartThread read
    // from the file, so importFileNames must be filled before the dialog opens.
    m_map.build(dm->modelList, dm->modelCapacity, dm->importFileNames);
    connect(ui->addBtn, &QPushButton::clicked, this, &InputWidgetForm::onDealAddBtn);
    connect(ui->deleteBtn, &QPushButton::clicked, this, &InputWidgetForm::onDealDeleteBtn);
    connect(ui->respeatBtn, &QPushButton::clicked, this, &InputWidgetForm::onRespeatBtn);
    connect(ui->upBtn, &QPushButton::clicked, this, &InputWidgetForm::onUpBtn);
    connect(ui->downBtn, &QPushButton::clicked, this, &InputWidgetForm::onDownBtn);
    connect(ui->checkBox, &QCheckBox::clicked, this, &InputWidgetForm::onCheckStateSet);
    buildRows();
    showCandidates();
    showRows();
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &InputWidgetForm::handleTimeout);
    m_timer.start();
    // Called once directly, so the buttons and counters are right before the first timer tick.
    handleTimeout();
}

InputWidgetForm::~InputWidgetForm() { delete ui; }

// Creates one row of widgets per mapping row, once. The row index is stored in the button's "name"
// property and captured by the edit's lambda, so both lead back to the same mapping row. Object
// names count from 01, so row 0 becomes slotRow01.
void InputWidgetForm::buildRows() {
    m_rows.reserve(m_map.rowCount());
    for (int r = 0; r < m_map.rowCount(); ++r) {
        SlotRow row;
        row.box = new QWidget(ui->slotContainer);
        row.box->setObjectName(QStringLiteral("slotRow%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        auto* layout = new QHBoxLayout(row.box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        row.button = new QPushButton(row.box);
        row.button->setObjectName(QStringLiteral("slotBtn%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        row.button->setCheckable(true);
        row.button->setProperty("name", r);
        row.button->setMinimumWidth(150);
        connect(row.button, &QPushButton::clicked, this, &InputWidgetForm::onDealSelectBtn);
        row.edit = new QLineEdit(row.box);
        row.edit->setObjectName(QStringLiteral("nameEdit%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        connect(row.edit, &QLineEdit::editingFinished, this, [this, r] { onNameEdited(r); });
        layout->addWidget(row.button);
        layout->addWidget(row.edit, 1);
        ui->slotLayout->addWidget(row.box);
        m_rows.append(row);
    }
    // The stretch after the last row keeps the rows at the top of the container.
    ui->slotLayout->addStretch(1);
}

// Redraws each row from the mapping. The button shows the slot number counted from 01 and the name
// the transmitter holds there, or --- when the slot is empty. It is checked only for the selected
// row. The edit is enabled only while a file model is placed in the row.
void InputWidgetForm::showRows() {
    for (int r = 0; r < m_rows.size(); ++r) {
        const ImportMapping::Row& m = m_map.row(r);
        const SlotRow& row = m_rows.at(r);
        const QString held = m.heldModel ? ImportMapping::displayName(m.heldName) : QStringLiteral("---");
        row.button->setText(QStringLiteral("%1  %2").arg(m.slot + 1, 2, 10, QLatin1Char('0')).arg(held));
        row.button->setChecked(r == m_selected);
        const bool mapped = m.candidate >= 0;
        row.edit->setEnabled(mapped);
        row.edit->setPlaceholderText(mapped ? tr("新名称") : QString());
        const QString name = mapped ? ImportMapping::displayName(m.nameBytes) : QString();
        // Text is set only when it differs, so a redraw leaves an unchanged edit's text and cursor
        // alone.
        if (row.edit->text() != name)
            row.edit->setText(name);
    }
}

// Items are recreated only when their number differs from the candidate count. Otherwise the
// existing items keep their ticks, and only their text and flags are refreshed.
void InputWidgetForm::showCandidates() {
    QListWidget* list = ui->candidateList;
    if (list->count() != m_map.candidateCount()) {
        list->clear();
        for (int k = 0; k < m_map.candidateCount(); ++k) {
            auto* item = new QListWidgetItem(list);
            item->setCheckState(Qt::Unchecked);
        }
    }
    for (int k = 0; k < m_map.candidateCount(); ++k) {
        QListWidgetItem* item = list->item(k);
        const int r = m_map.rowOf(k);
        // Example: candidate index 2 placed in slot 4 reads "03. <name>  → 05".
        QString text = QStringLiteral("%1. %2").arg(k + 1, 2, 10, QLatin1Char('0'))
                           .arg(ImportMapping::displayName(m_map.candidateName(k)));
        if (r >= 0)
            text += tr("  → %1").arg(m_map.row(r).slot + 1, 2, 10, QLatin1Char('0'));
        item->setText(text);
        // A placed model is taken out of the choice until it is removed again.
        item->setFlags(r >= 0 ? Qt::ItemIsSelectable : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A placed item also loses its tick, so it is not shown as chosen while placed.
        if (r >= 0)
            item->setCheckState(Qt::Unchecked);
    }
}

// Does nothing for indexes outside the list, or for placed items, which lack the checkable flag.
void InputWidgetForm::setCandidateChecked(int k, bool checked) {
    QListWidgetItem* item = ui->candidateList->item(k);
    if (item && (item->flags() & Qt::ItemIsUserCheckable))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Returns the ticked, still unplaced candidates in list order. The rowOf test keeps a placed item
// out even if its tick survived.
QList<int> InputWidgetForm::checkedCandidates() const {
    QList<int> out;
    for (int k = 0; k < ui->candidateList->count(); ++k)
        if (ui->candidateList->item(k)->checkState() == Qt::Checked && m_map.rowOf(k) < 0)
            out << k;
    return out;
}

// m_telling is raised while the message box is open. onNameEdited ignores edits while it is set,
// so focus moving from a name edit to the box starts no second commit.
void InputWidgetForm::tell(const QString& text) {
    m_telling = true;
    ShowToopTipsForm::ask(this, tr("提示"), text, tr("确定"));
    m_telling = false;
}

void InputWidgetForm::onCheckStateSet() {
    // The select-all box ticks or clears every item; placed items are skipped by
    // setCandidateChecked.
    const bool all = ui->checkBox->isChecked();
    for (int k = 0; k < ui->candidateList->count(); ++k)
        setCandidateChecked(k, all);
    handleTimeout();
}

// Pending name edits are committed first, so a refused name stops the add. m_map.add places the
// ticked candidates starting at the selected row and returns those it could not place. Afterwards
// the selection and all ticks are cleared.
void InputWidgetForm::onDealAddBtn() {
    if (!commitNames())
        return;
    const QList<int> chosen = checkedCandidates();
    if (chosen.isEmpty())
        return;
    const QList<int> left = m_map.add(chosen, m_selected);
    m_selected = -1;
    ui->checkBox->setChecked(false);
    for (int k = 0; k < ui->candidateList->count(); ++k)
        setCandidateChecked(k, false);
    showCandidates();
    showRows();
    handleTimeout();
    // Candidates that found no row only cause a message; the ones that fit stay placed.
    if (!left.isEmpty())
        tell(tr("添加的模型数量大于遥控器支持导入模型数量，超出的部分添加无效!"));
}

// When the selected row holds a file model, only that row is emptied; otherwise the rows of ticked
// candidates are tried. A redraw follows only when remove reported a change.
void InputWidgetForm::onDealDeleteBtn() {
    bool changed = false;
    if (m_selected >= 0 && m_map.row(m_selected).candidate >= 0) {
        changed = m_map.remove(m_selected);
    } else {
        for (int k = 0; k < ui->candidateList->count(); ++k)
            if (ui->candidateList->item(k)->checkState() == Qt::Checked)
                changed = m_map.remove(m_map.rowOf(k)) || changed;
    }
    if (!changed)
        return;
    showCandidates();
    showRows();
    handleTimeout();
}

// Returns the mapping to its first state and clears the selection, the select-all box and all
// ticks.
void InputWidgetForm::onRespeatBtn() {
    m_map.reset();
    m_selected = -1;
    ui->checkBox->setChecked(false);
    for (int k = 0; k < ui->candidateList->count(); ++k)
        setCandidateChecked(k, false);
    showCandidates();
    showRows();
    handleTimeout();
}

// Reads the row index from the clicked button's property. Clicking the selected row again
// deselects it.
void InputWidgetForm::onDealSelectBtn() {
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int r = name.toInt(&ok);
    // Rejects a call without a row button as sender, or with an index outside the rows.
    if (!ok || r < 0 || r >= m_rows.size())
        return;
    m_selected = m_selected == r ? -1 : r;
    showRows();
    handleTimeout();
}

// Moves the selected row's placement up one row. The selection follows, so the same model stays
// selected. Nothing changes when a name is refused or move fails.
void InputWidgetForm::onUpBtn() {
    if (!commitNames() || !m_map.move(m_selected, -1))
        return;
    --m_selected;
    showCandidates();
    showRows();
    handleTimeout();
}

void InputWidgetForm::onDownBtn() {
    // Same as the up button, one row down.
    if (!commitNames() || !m_map.move(m_selected, 1))
        return;
    ++m_selected;
    showCandidates();
    showRows();
    handleTimeout();
}

// Ignored while a message box is open; see tell.
void InputWidgetForm::onNameEdited(int r) {
    if (m_telling)
        return;
    commitName(r);
}

// A row out of range or without a file model counts as committed. The result is false only when
// setName refuses the text; the edit is then restored to the current name and the user is told
// why.
bool InputWidgetForm::commitName(int r) {
    if (r < 0 || r >= m_rows.size() || m_map.row(r).candidate < 0)
        return true;
    QLineEdit* edit = m_rows.at(r).edit;
    const QByteArray current = m_map.row(r).nameBytes;
    // An untouched name keeps the file's bytes exactly.
    if (edit->text() == ImportMapping::displayName(current))
        return true;
    // setName checks the text. On success only the candidate list is redrawn, because the edit
    // already shows the new name.
    const ImportMapping::NameCheck check = m_map.setName(r, edit->text());
    if (check == ImportMapping::NameCheck::Ok) {
        showCandidates();
        return true;
    }
    // The edit is reset before the message, so the refused text is gone when the box appears.
    edit->setText(ImportMapping::displayName(current));
    switch (check) {
    case ImportMapping::NameCheck::Empty:
        tell(tr("模型名称不能为空!"));
        break;
    case ImportMapping::NameCheck::TooLong:
        tell(tr("模型名称最长%1个字节（一个汉字占两个字节），请缩短名称!").arg(ImportMapping::MaxNameBytes));
        break;
    case ImportMapping::NameCheck::Unencodable:
        tell(tr("模型名称含有遥控器无法显示的字符，请修改名称!"));
        break;
    case ImportMapping::NameCheck::Ok:
        break;
    }
    return false;
}

// Stops at the first refused name, so only one message is shown and later edits wait for the next
// commit.
bool InputWidgetForm::commitNames() {
    for (int r = 0; r < m_rows.size(); ++r)
        if (!commitName(r))
            return false;
    return true;
}

// Sets button states from the mapping and the selection. Up needs a selected row after row 0; down
// needs a selected row before the last one.
void InputWidgetForm::handleTimeout() {
    const bool anyChecked = !checkedCandidates().isEmpty();
    const bool selectedMapped = m_selected >= 0 && m_map.row(m_selected).candidate >= 0;
    ui->addBtn->setEnabled(anyChecked);
    ui->deleteBtn->setEnabled(selectedMapped || m_map.anyMapped());
    ui->respeatBtn->setEnabled(m_map.anyMapped() || anyChecked);
    ui->upBtn->setEnabled(m_selected > 0);
    ui->downBtn->setEnabled(m_selected >= 0 && m_selected < m_rows.size() - 1);
    // The second figure counts candidates with a target; targets() holds -1 for each unplaced
    // candidate. Example: targets [2,-1,0,-1,-1] give 5 - 3 = 2.
    ui->inforLabel->setText(tr("空闲位置：%1   已选择导入：%2")
                                .arg(m_map.freeRowCount())
                                .arg(m_map.candidateCount() - m_map.targets().count(-1)));
}

// Does nothing without any placement or with a refused name. Otherwise it waits for the link and
// asks for mode 3. It then disables the button against a second start and stores targets and names
// in DataManager, where InputThread reads importTargets and importNames.
void InputWidgetForm::on_sureBtn_clicked() {
    if (!m_map.anyMapped())
        return;
    if (!commitNames())
        return;
    ReceiverCheck::waitForLink();
    USBManager* usb = USBManager::getInstance();
    usb->replyCmd = 0;
    // Without a mode answer the dialog stays open with the button still enabled, so the user can
    // try again.
    if (!ModelLink::enterMode(3, Deadline(ReceiverCheck::WindowMs))) {
        qDebug() << "未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
        return;
    }
    ui->sureBtn->setEnabled(false);
    DataManager* dm = DataManager::instance();
    dm->importTargets = m_map.targets();
    dm->importNames = m_map.names();
    for (int k = 0; k < dm->importTargets.size(); ++k)
        qDebug() << "the model selete : " << ImportMapping::displayName(dm->importNames.at(k).toLatin1())
                 << dm->importTargets.at(k);
    // The order table is taken from the confirmed mapping before the progress dialog runs.
    const QByteArray order = m_map.orderTable();
    {
        ProgressForm progress(this, tr("模型导入..."), ProgressForm::ModelImport, QString());
        if (progress.exec() != QDialog::Accepted) {
            // The directory was not touched: it still names the old models.
            ui->sureBtn->setEnabled(true);
            return;
        }
    }
    // Only now do the slots hold what the new order points at.
    ReceiverCheck::waitForLink();
    // A write that is not confirmed is only logged; the dialog is still accepted, since the import
    // itself was accepted.
    if (!ModelLink::writeOrder(order, Deadline(ReceiverCheck::WindowMs)))
        qDebug() << "model order not confirmed" << usb->block.cmd;
    accept();
}

void InputWidgetForm::on_canselBtn_clicked() { reject(); }

void InputWidgetForm::on_closeBtn_clicked() { reject(); }

// Dragging the frameless window is handled by m_drag across press, move and release.
void InputWidgetForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void InputWidgetForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

void InputWidgetForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    // The base handler still runs on release.
    QDialog::mouseReleaseEvent(event);
}
