/*
 * Builds and runs the main window: a frameless frame painted from compiled-in pictures, five page
 * buttons over a stacked widget, minimise and close buttons, and a personal menu. Only the home
 * page is built with the window. The other four slots hold empty widgets that ensurePage swaps for
 * the real page the first time onDealCurretIndex or an accessor asks for it. Each page switch
 * clears every button's `selected` state, marks the chosen one, and ends with leaveLinkMode. The
 * personal centre is a separate top-level window shown in this one's place, and logging out starts
 * a fresh process of the program.
 */
#include "ui/MainWidget.h"
#include "ui_MainWidget.h"

#include "app/InstanceGuard.h"
#include "data/DataManager.h"
#include "device/USBManager.h"
#include "model/ModelLink.h"
#include "platform/Platform.h"
#include "service/FAQuestionWidgetForm.h"
#include "service/PersoonlyClassForm.h"
#include "service/ProductWidgetForm.h"
#include "service/RepairWidgetForm.h"
#include "ui/GuiLook.h"
#include "ui/PictureButton.h"
#include "ui/ProcessLauncher.h"
#include "device/DeviceHotPlug.h"
#include "ui/QDevicesWidgetForm.h"
#include "ui/QHomeWidgetForm.h"
#include "ui/ShowToopTipsForm.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTimer>

MainWidget::MainWidget(QWidget* parent) : QWidget(parent), ui(new Ui::MainWidget) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("MainWidget"));
    resize(1016, 626);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("KORVEX Assistant"));

    setBackground();
    // The name in the title row is a picture drawn by the build in the
    // program's font: the bold face it needs is loaded by nothing else.
    const QImage logo = GuiLook::barePixelsOfHeight(QStringLiteral(":/Img/logo.argb32"), LogoHeight,
                                                    QImage::Format_ARGB32_Premultiplied);
    if (!logo.isNull()) {
        ui->logoLabel->setPixmap(QPixmap::fromImage(logo));
        ui->logoLabel->setAccessibleName(QStringLiteral("KORVEX Assistant"));
    }
    // The pictures keep the page words of the artwork's names.
    const char* pictureWords[] = {"Home", "Devices", "Repair", "FAQuestion", "Prodect"};
    for (int i = 0; i < 5; ++i) {
        PictureButton* button = pageButton(i);
        // Each button gets the two pictures named after its page word; index 3, for example, uses
        // FAQuestionWidgetNo and FAQuestionWidget. The `name` property carries the page index that
        // onBtnBottomFunction reads back.
        button->setPictures(QStringLiteral(":/Img/%1WidgetNo.argb32").arg(QLatin1String(pictureWords[i])),
                            QStringLiteral(":/Img/%1Widget.argb32").arg(QLatin1String(pictureWords[i])),
                            PictureButton::PageButtonPictureWidth);
        button->setProperty("name", i);
        connect(button, &QPushButton::clicked, this, &MainWidget::onBtnBottomFunction);
    }
    ui->miniBtn->setTitleLook(PictureButton::TitleLook::MinimiseOnDark);
    ui->canselBtn->setTitleLook(PictureButton::TitleLook::CloseOnDark);
    connect(ui->miniBtn, &QPushButton::clicked, this, &MainWidget::onMiniBtnFunction);
    connect(ui->canselBtn, &QPushButton::clicked, this, &MainWidget::onCanselBtnFunction);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("personalMenu"));
    const QString menuTexts[] = {tr("个人资料"), tr("系统版本"), tr("联系我们")};
    for (int i = 0; i < 3; ++i) {
        QAction* action = m_menu->addAction(menuTexts[i]);
        // The action's `name` index is handed to the personal centre's goToPage.
        action->setProperty("name", i);
        connect(action, &QAction::triggered, this, &MainWidget::onMenuBtnFunction);
    }
    QAction* exitAction = m_menu->addAction(tr("退出登录"));
    connect(exitAction, &QAction::triggered, this, &MainWidget::onDealExitFun);
    ui->PersonalBtn->setMenu(m_menu);
    ui->PersonalBtn->setAttribute(Qt::WA_Hover, true);
    // Hover events are enabled and filtered here so that the icon and the `hovered` state follow
    // the pointer.
    ui->PersonalBtn->installEventFilter(this);
    setPersonalHover(false);

    m_home = new QHomeWidgetForm(this);
    connect(m_home, &QHomeWidgetForm::onSetCurrentIndex, this, &MainWidget::onDealCurretIndex);
    connect(m_home, &QHomeWidgetForm::onInitDeviceBtn, this,
            [this](const QString& file, const QString& expor, const QString& impor) {
                // Cached so that a devices page built later gets the same three buttons in
                // ensurePage; a page that already exists is updated at once.
                m_deviceButtons = QStringList{file, expor, impor};
                if (m_devices)
                    m_devices->onInitBtn(file, expor, impor);
            });
    ui->stackedWidget->addWidget(m_home);
    // Stand-ins keep the page numbers until the pages are built.
    for (int i = 1; i < 5; ++i)
        ui->stackedWidget->addWidget(new QWidget);

    // Shows the home page at start. The devices page does not exist yet, so its reset is skipped.
    onDealCurretIndex(0);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &MainWidget::handleTimeout);
    // One check now and then is plenty for a warning shown once per process.
    m_timer->start(NetworkCheckIntervalMs);
    // The repair page is reached from the home page only.
    ui->RepairBtn->hide();
}

MainWidget::~MainWidget() {
    // m_personal has no parent and is deleted here; the pages belong to the widget tree and go
    // with the window.
    delete m_personal;
    delete ui;
}

PictureButton* MainWidget::pageButton(int index) const {
    switch (index) {
    case 0:
        return ui->HomeBtn;
    case 1:
        return ui->DeviceBtn;
    case 2:
        return ui->RepairBtn;
    case 3:
        return ui->FAQuestionBtn;
    case 4:
        return ui->ProductBtn;
    default:
        // Any other index has no button; onDealCurretIndex then only switches the stacked widget.
        return nullptr;
    }
}

int MainWidget::currentPage() const { return ui->stackedWidget->currentIndex(); }

// Builds pages 1 to 4 at most once each; 0 and any other index return without change.
void MainWidget::ensurePage(int index) {
    QWidget* page = nullptr;
    switch (index) {
    case 1:
        if (m_devices)
            return;
        m_devices = new QDevicesWidgetForm(this);
        // As it would stand had it been built with the window: the home
        // page's reset and the buttons of the transmitter present.
        m_devices->resetButtons(100);
        if (m_deviceButtons.size() == 3)
            m_devices->onInitBtn(m_deviceButtons.at(0), m_deviceButtons.at(1), m_deviceButtons.at(2));
        // A transmitter that returns (after an update, or plugged in again) is
        // asked for its identity; the update page then shows what it reported.
        connect(m_home->hotPlug(), &DeviceHotPlug::identityQueryFinished, m_devices,
                &QDevicesWidgetForm::refreshUpdatePage);
        page = m_devices;
        break;
    case 2:
        if (m_repair)
            return;
        page = m_repair = new RepairWidgetForm(this);
        break;
    case 3:
        if (m_faq)
            return;
        page = m_faq = new FAQuestionWidgetForm(this);
        break;
    case 4:
        if (m_product)
            return;
        page = m_product = new ProductWidgetForm(this);
        break;
    default:
        return;
    }
    QWidget* standIn = ui->stackedWidget->widget(index);
    ui->stackedWidget->insertWidget(index, page);
    ui->stackedWidget->removeWidget(standIn);
    delete standIn;
}

QDevicesWidgetForm* MainWidget::devicePage() {
    // Builds the page on first use, so the result is never null.
    ensurePage(1);
    return m_devices;
}

FAQuestionWidgetForm* MainWidget::faqPage() {
    ensurePage(3);
    return m_faq;
}

PersoonlyClassForm* MainWidget::personalCentre() {
    if (!m_personal) {
        // Created on first use without a parent, so it is a separate top-level window.
        m_personal = new PersoonlyClassForm;
        connect(m_personal, &PersoonlyClassForm::ReturnSignal, this, &MainWidget::onPersonReturn);
    }
    return m_personal;
}

void MainWidget::setBackground() {
    // Bare pixels compiled in (see resources/Artwork.cmake).
    m_frameTop = GuiLook::barePixels(QStringLiteral(":/Img/frameTop.rgb32"), FrameWidth, QImage::Format_RGB32);
    m_frameBottom = GuiLook::barePixels(QStringLiteral(":/Img/frameBottom.rgb32"), FrameWidth, QImage::Format_RGB32);
    // paintEvent covers every pixel: nothing needs filling first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MainWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The bottom picture starts on this row, and the middle band is whatever lies between the two
    // pictures. For example, a 40-row top and a 60-row bottom on a 626-row window leave rows 40 to
    // 565.
    const int bottomRow = height() - m_frameBottom.height();
    const QRect middle(0, m_frameTop.height(), width(), bottomRow - m_frameTop.height());
    // The page area covers the middle; without the pictures the frame keeps
    // its colours everywhere.
    if (event->region().intersects(middle)) {
        // The gradient runs over the whole window height, so the filled band takes the colours of
        // its own rows.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(0x0F, 0x1B, 0x2D));
        gradient.setColorAt(1, QColor(0x18, 0x30, 0x4F));
        painter.fillRect(middle, gradient);
    }
    // The pictures are drawn after the fill so they sit over it; a null picture draws nothing.
    painter.drawImage(0, 0, m_frameTop);
    painter.drawImage(0, bottomRow, m_frameBottom);
}

void MainWidget::setSimulated(bool simulated) {
    const QString notice = tr("模拟设备");
    setWindowTitle(simulated ? QStringLiteral("KORVEX Assistant - %1").arg(notice)
                             : QStringLiteral("KORVEX Assistant"));
    // The label text is always set; only its visibility follows the flag.
    ui->simulationLabel->setText(tr("模拟设备：虚拟发射机代替 USB 设备，不会写入任何真实设备"));
    ui->simulationLabel->setVisible(simulated);
}

void MainWidget::setPageButtonSelected(QPushButton* button, bool selected) {
    GuiLook::setStyleState(button, "selected", selected);
}

void MainWidget::setPersonalHover(bool hovered) {
    QPushButton* b = ui->PersonalBtn;
    const QImage icon = GuiLook::barePixels(hovered ? QStringLiteral(":/Img/personMainMouse.argb32")
                                                    : QStringLiteral(":/Img/personMain.argb32"),
                                            PersonIconSize, QImage::Format_ARGB32_Premultiplied);
    // The icon and the `hovered` state change together, and the icon is read fresh from the
    // resource each time.
    b->setIcon(QIcon(QPixmap::fromImage(icon)));
    GuiLook::setStyleState(b, "hovered", hovered);
}

void MainWidget::leaveLinkMode() {
    // Sends a fixed model-link command and then asks the USB manager for a command. Page switches,
    // the menu, close and log-out all pass through here.
    ModelLink::send(0x6C, 0, 1);
    USBManager::getInstance()->getCommand();
}

void MainWidget::onBtnBottomFunction() {
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int index = name.toInt(&ok);
    // Senders without a numeric `name` property are ignored.
    if (!name.isValid() || !ok)
        return;
    // The home page has already asked for page 0 and shown the tip.
    if (index == 1 && !m_home->isDeviceConnected())
        return;
    onDealCurretIndex(index);
}

void MainWidget::onMiniBtnFunction() { setWindowState(Qt::WindowMinimized); }

void MainWidget::onCanselBtnFunction() {
    qDebug() << "MainWidget onExitUpdate!";
    leaveLinkMode();
    // Link mode is left before the window closes and the application quits.
    close();
    ProcessLauncher::instance()->quit(0);
}

void MainWidget::onMenuBtnFunction() {
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int index = name.toInt(&ok);
    if (!name.isValid() || !ok)
        return;
    personalCentre()->goToPage(index);
    QWidget* main = nullptr;
    // The geometry of the first top-level MainWidget found is used, and the personal centre is
    // placed in its middle.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<MainWidget*>(w)) {
            main = w;
            break;
        }
    if (main) {
        const QRect g = main->geometry();
        m_personal->move(g.x() + (g.width() - m_personal->width()) / 2,
                         g.y() + (g.height() - m_personal->height()) / 2);
    }
    m_personal->show();
    // This window hides while the personal centre is shown; onPersonReturn brings it back on the
    // home page.
    hide();
    leaveLinkMode();
    if (m_devices)
        m_devices->stepBack();
}

void MainWidget::onPersonReturn() {
    show();
    onDealCurretIndex(0);
    if (m_personal)
        m_personal->hide();
}

void MainWidget::onDealCurretIndex(int index) {
    for (int i = 0; i < 5; ++i)
        setPageButtonSelected(pageButton(i), false);
    // pageButton returns null outside 0 to 4, which skips building the page and marking a button.
    if (QPushButton* button = pageButton(index)) {
        setPageButtonSelected(button, true);
        ensurePage(index);
        ui->stackedWidget->setCurrentIndex(index);
        if (index == 0) {
            if (m_devices)
                m_devices->resetButtons(100);
        } else if (index == 1) {
            // ensurePage(1) above has built the page, so m_devices is set here.
            m_devices->refreshUpdatePage();
            m_devices->stepBack();
        }
    } else {
        ui->stackedWidget->setCurrentIndex(index);
    }
    leaveLinkMode();
}

void MainWidget::onDealExitFun() {
    // The next start asks for the login again.
    DataManager::instance()->setSetting(QStringLiteral("system/key"), QStringLiteral("1"));
    leaveLinkMode();
    // The new instance must not find this one's guard, or it would leave at once.
    InstanceGuard* guard = InstanceGuard::held();
    const QString guardKey = guard ? guard->key() : QString();
    if (guard)
        guard->release();
    ProcessLauncher* launcher = ProcessLauncher::instance();
    // The new process gets the same arguments, without the program path, and this process's
    // current directory.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!launcher->startDetached(QCoreApplication::applicationFilePath(), arguments, QDir::currentPath())) {
        // No new instance: this one stays, and holds the guard again.
        qWarning() << "MainWidget restart failed";
        // The guard is reacquired with the key read before it was released, so this instance is
        // guarded again.
        if (guard)
            guard->acquire(guardKey);
        ShowToopTipsForm::ask(this, tr("提示"), tr("程序重新启动失败，请手动重新打开程序。"), tr("确定"));
        return;
    }
    // This process quits only after the new instance has started.
    launcher->quit(0);
}

void MainWidget::onReturnMainWidget() { onDealCurretIndex(0); }

void MainWidget::handleTimeout() {
    DataManager* dm = DataManager::instance();
    // The warning is shown at most once: the pending flag is cleared before the dialog opens, so
    // later ticks while offline show nothing.
    if (!Platform::isOnline() && dm->networkWarningPending) {
        dm->networkWarningPending = false;
        ShowToopTipsForm::ask(this, tr("提示"), tr("网络异常，请保证网络是否正常!"), tr("确定"));
    }
}

bool MainWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->PersonalBtn) {
        if (event->type() == QEvent::HoverEnter) {
            setPersonalHover(true);
            // Hover enter is consumed here; hover leave resets the icon and still passes on to
            // QWidget.
            return true;
        }
        if (event->type() == QEvent::HoverLeave)
            setPersonalHover(false);
    }
    return QWidget::eventFilter(watched, event);
}

void MainWidget::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void MainWidget::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

void MainWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    // The release also reaches QWidget after WindowDrag ends the drag.
    QWidget::mouseReleaseEvent(event);
}
