/*
 * Runs a modal frameless dialog that stacks a start notice and four model pages, switching between
 * them on two side buttons and on the pages' own nextWidget and restartWidget signals. Every page
 * change goes through onSetQDevicesWidget, which marks the data store offline, refreshes a list
 * page before showing it and starts the receiver check on page 1. The side buttons, the return
 * button and the close button each call leaveLinkMode first. Return ends the dialog accepted and
 * close ends it rejected. Dragging the frameless window is handed to the WindowDrag member.
 */
#include "ui/OffineForm.h"
#include "ui_OffineForm.h"

#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/InputShowListForm.h"
#include "model/InputStartWidget.h"
#include "model/ModelLink.h"
#include "model/OutPutWidgetForm.h"
#include "model/OutputStartForm.h"
#include "ui/PictureButton.h"
#include "ui/ReceiverCheck.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

OffineForm::OffineForm(QWidget* parent) : QDialog(parent), ui(new Ui::OffineForm) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("模型数据管理"));

    // Added first, the notice becomes page 0, and the four pages take 1 to 4 in the order they are
    // added below. Every index used in this class rests on that order: 1 OutputStartForm, 2
    // InputStartWidget, 3 OutPutWidgetForm, 4 InputShowListForm.
    auto* notice = new QWidget(ui->stackedWidget);
    notice->setObjectName(QStringLiteral("offlineStartPage"));
    auto* layout = new QVBoxLayout(notice);
    auto* label = new QLabel(tr("离线模式：请选择左侧的模型导出或模型导入。"), notice);
    label->setObjectName(QStringLiteral("hintLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_outputStart = new OutputStartForm(ui->stackedWidget);
    m_inputStart = new InputStartWidget(ui->stackedWidget);
    m_outputList = new OutPutWidgetForm(ui->stackedWidget);
    m_inputList = new InputShowListForm(ui->stackedWidget);
    ui->stackedWidget->addWidget(notice);
    ui->stackedWidget->addWidget(m_outputStart);
    ui->stackedWidget->addWidget(m_inputStart);
    ui->stackedWidget->addWidget(m_outputList);
    ui->stackedWidget->addWidget(m_inputList);

    connect(m_outputStart, &OutputStartForm::nextWidget, this, &OffineForm::onSetQDevicesWidget);
    connect(m_inputStart, &InputStartWidget::nextWidget, this, &OffineForm::onSetQDevicesWidget);
    connect(m_outputList, &OutPutWidgetForm::nextWidget, this, &OffineForm::onSetQDevicesWidget);
    // Refresh: back to the start page, which reads the list again.
    connect(m_outputList, &OutPutWidgetForm::restartWidget, this, [this] {
        ui->stackedWidget->setCurrentIndex(1);
        m_outputStart->on_pushButton_clicked();
    });
    connect(m_inputList, &InputShowListForm::restartWidget, this, [this] {
        ui->stackedWidget->setCurrentIndex(2);
        m_inputStart->on_pushButton_clicked();
    });

    // The "name" property is the side button's number, read back in onGoToPage: 0 leads to page 1
    // and 1 leads to page 2.
    ui->pushButton02->setProperty("name", 0);
    ui->pushButton04->setProperty("name", 1);
    connect(ui->pushButton02, &QPushButton::clicked, this, &OffineForm::onGoToPage);
    connect(ui->pushButton04, &QPushButton::clicked, this, &OffineForm::onGoToPage);
    connect(ui->returnBtn, &QPushButton::clicked, this, &OffineForm::ReturnBtnFun);
    // The main window's title-row buttons, minimise over a grey backdrop under the mouse.
    ui->miniBtn->setTitleLook(PictureButton::TitleLook::MinimiseOnDarkGreyHover);
    ui->canselBtn->setTitleLook(PictureButton::TitleLook::CloseOnDark);
    connect(ui->miniBtn, &QPushButton::clicked, this, &OffineForm::onMiniBtnFunction);
    connect(ui->canselBtn, &QPushButton::clicked, this, &OffineForm::onCanselBtnFunction);
    // -1 matches neither button, so both start unselected while the notice is shown.
    highlight(-1);
    ui->stackedWidget->setCurrentIndex(0);
}

OffineForm::~OffineForm() { delete ui; }

int OffineForm::currentPage() const { return ui->stackedWidget->currentIndex(); }

void OffineForm::highlight(int button) {
    QPushButton* buttons[] = {ui->pushButton02, ui->pushButton04};
    for (int i = 0; i < 2; ++i) {
        // Unpolish and polish make the style sheet read the changed dynamic property again;
        // without them the button keeps its old look.
        buttons[i]->setProperty("selected", i == button);
        buttons[i]->style()->unpolish(buttons[i]);
        buttons[i]->style()->polish(buttons[i]);
    }
}

// Waits for the link, sends 0x6C with arguments 0 and 1, then calls getCommand, in that order.
// Each way off a page (side buttons, return, close) passes through here.
void OffineForm::leaveLinkMode() {
    ReceiverCheck::waitForLink();
    ModelLink::send(0x6C, 0, 1);
    USBManager::getInstance()->getCommand();
}

void OffineForm::onGoToPage() {
    // A call that does not come from a button, or from one without a valid number 0 or 1, changes
    // nothing.
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int button = name.toInt(&ok);
    if (!name.isValid() || !ok || button < 0 || button > 1)
        return;
    highlight(button);
    leaveLinkMode();
    // Button 0 opens page 1 (OutputStartForm) and button 1 opens page 2 (InputStartWidget).
    onSetQDevicesWidget(button + 1);
}

void OffineForm::onSetQDevicesWidget(int index) {
    DataManager::instance()->offlineMode = true;
    switch (index) {
    // The list pages are refreshed before they become current.
    case 3:
        m_outputList->refreshList();
        break;
    case 4:
        m_inputList->refreshList();
        break;
    default:
        break;
    }
    // An index outside 0..count-1 still sets the offline flag but leaves the current page as it
    // is.
    if (index >= 0 && index < ui->stackedWidget->count())
        ui->stackedWidget->setCurrentIndex(index);
    if (index == 1)
        ReceiverCheck::run(this);
}

void OffineForm::ReturnBtnFun() {
    leaveLinkMode();
    accept();
}

void OffineForm::onMiniBtnFunction() { showMinimized(); }

void OffineForm::onCanselBtnFunction() {
    leaveLinkMode();
    reject();
}

void OffineForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void OffineForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

// Only release passes the event on to QDialog; press and move are taken by the drag alone.
void OffineForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QDialog::mouseReleaseEvent(event);
}
