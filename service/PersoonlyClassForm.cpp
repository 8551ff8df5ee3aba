/*
 * Runs the personal centre as its own frameless window: a title row, a side column of four
 * buttons, and a stack of three pages. Each of the first three buttons carries its page index in
 * the "name" property, and onGoToPage reads it from sender() to switch the stack and the
 * highlight. The fourth button logs out by setting a key and restarting the program. Because there
 * is no system frame, the mouse handlers move the window through m_drag.
 */
#include "service/PersoonlyClassForm.h"

#include "data/DataManager.h"
#include "service/Widget01Form.h"
#include "service/Widget03Form.h"
#include "service/Widget04Form.h"
#include "ui/GuiLook.h"
#include "ui/ProcessLauncher.h"
#include "ui/PictureButton.h"
#include "ui/ProgramRestart.h"
#include "ui/ShowToopTipsForm.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

PersoonlyClassForm::PersoonlyClassForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PersoonlyClassForm"));
    // Without a system frame, moving and minimising come only from the drag handlers and the title
    // buttons below.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("KORVEX Assistant"));
    resize(1016, 626);
    setAttribute(Qt::WA_StyledBackground, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(48);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(16, 0, 8, 0);
    m_returnBtn = new QPushButton(tr("< 返回首页"), titleBar);
    m_returnBtn->setObjectName(QStringLiteral("returnBtn"));
    auto* title = new QLabel(tr("个人中心"), titleBar);
    title->setObjectName(QStringLiteral("titleLabel"));
    // The same title-row buttons as the main window's.
    m_miniBtn = PictureButton::createTitleButton(PictureButton::TitleLook::MinimiseOnDark, QStringLiteral("miniBtn"),
                                                 tr("最小化"), titleBar);
    m_canselBtn = PictureButton::createTitleButton(PictureButton::TitleLook::CloseOnDark,
                                                   QStringLiteral("canselBtn"), tr("退出"), titleBar);
    titleRow->addWidget(m_returnBtn);
    titleRow->addSpacing(16);
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addWidget(m_miniBtn);
    titleRow->addWidget(m_canselBtn);
    layout->addWidget(titleBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(16);
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("sideWidget"));
    side->setFixedWidth(180);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(8, 16, 8, 16);
    sideColumn->setSpacing(8);
    // Order of the "name" property: data, version, contact, log out.
    const char* names[] = {"pushButton01", "pushButton03", "pushButton04", "pushButton05"};
    const QString texts[] = {tr("个人资料"), tr("系统版本"), tr("联系我们"), tr("退出登录")};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QPushButton(texts[i], side);
        m_buttons[i]->setObjectName(QLatin1String(names[i]));
        m_buttons[i]->setProperty("name", i);
        m_buttons[i]->setMinimumHeight(36);
        // The stretch before the last button pushes log out to the bottom. This button does not
        // switch pages, so it gets its own slot.
        if (i == 3) {
            sideColumn->addStretch();
            connect(m_buttons[i], &QPushButton::clicked, this, &PersoonlyClassForm::onDealExitFun);
        } else {
            connect(m_buttons[i], &QPushButton::clicked, this, &PersoonlyClassForm::onGoToPage);
        }
        sideColumn->addWidget(m_buttons[i]);
    }
    body->addWidget(side);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_profile = new Widget01Form(m_stack);
    m_version = new Widget03Form(m_stack);
    m_contact = new Widget04Form(m_stack);
    // The order of addWidget must match the button indices 0 to 2, or a button would open the
    // wrong page.
    m_stack->addWidget(m_profile);
    m_stack->addWidget(m_version);
    m_stack->addWidget(m_contact);
    body->addWidget(m_stack, 1);
    layout->addLayout(body, 1);

    for (QPushButton* b : {m_returnBtn, m_miniBtn, m_canselBtn, m_buttons[0], m_buttons[1], m_buttons[2], m_buttons[3]})
        b->setCursor(Qt::PointingHandCursor);
    connect(m_returnBtn, &QPushButton::clicked, this, &PersoonlyClassForm::ReturnBtnFun);
    connect(m_miniBtn, &QPushButton::clicked, this, &PersoonlyClassForm::onMiniBtnFunction);
    connect(m_canselBtn, &QPushButton::clicked, this, &PersoonlyClassForm::onCanselBtnFunction);
    // The window always opens on personal data, with its button highlighted.
    goToPage(0);
}

PersoonlyClassForm::~PersoonlyClassForm() = default;

void PersoonlyClassForm::goToPage(int index) {
    // Out-of-range indices are ignored, so neither the page nor the highlight changes.
    if (index < 0 || index >= m_stack->count())
        return;
    // Only the three page buttons take the selected state. Log out never does.
    for (int i = 0; i < 3; ++i) {
        GuiLook::setStyleState(m_buttons[i], "selected", i == index);
    }
    m_stack->setCurrentIndex(index);
}

int PersoonlyClassForm::currentPage() const { return m_stack->currentIndex(); }

void PersoonlyClassForm::onGoToPage() {
    // Called directly, with no sender, or from an object without a usable "name" property, this
    // does nothing.
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int index = name.toInt(&ok);
    if (name.isValid() && ok)
        goToPage(index);
}

void PersoonlyClassForm::onDealExitFun() {
    // The next start asks for the login again.
    DataManager::instance()->setSetting(QStringLiteral("system/key"), QStringLiteral("1"));
    if (!ProgramRestart::restart()) {
        ShowToopTipsForm::ask(this, tr("提示"), tr("程序重新启动失败，请手动重新打开程序。"), tr("确定"));
        return;
    }
    // The program quits only once a new instance has been started.
    ProcessLauncher::instance()->quit(0);
}

void PersoonlyClassForm::ReturnBtnFun() { emit ReturnSignal(); }

void PersoonlyClassForm::onMiniBtnFunction() { setWindowState(Qt::WindowMinimized); }

// The close button ends the whole program through ProcessLauncher, not just this window.
void PersoonlyClassForm::onCanselBtnFunction() { ProcessLauncher::instance()->quit(0); }

void PersoonlyClassForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void PersoonlyClassForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

// The drag ends on release, and the base handler still gets the event.
void PersoonlyClassForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QWidget::mouseReleaseEvent(event);
}
