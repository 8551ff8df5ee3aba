#pragma once

#include "ui/WindowDrag.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

class FAQuestionWidgetForm;
class PersoonlyClassForm;
class PictureButton;
class ProductWidgetForm;
class QDevicesWidgetForm;
class QHomeWidgetForm;
class QMenu;
class QPushButton;
class QTimer;
class RepairWidgetForm;

namespace Ui {
class MainWidget;
}

// The main window: a frameless 1016 x 626 frame with five pages in a stack,
// the bottom page buttons, the personal-centre menu and its own minimise and
// close buttons. Every navigation away from a device view asks the
// transmitter to leave PC-link mode (0x6C, link mode 1). Only the home page
// is built with the window; the others and the personal centre are built
// when they are first shown (or asked for), which keeps the start short.
class MainWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int NetworkCheckIntervalMs = 10000;
    // The window's fixed width, and the width of its background strips.
    static constexpr int FrameWidth = 1016;
    // The personal centre button's icon, square.
    static constexpr int PersonIconSize = 24;
    // The name in the title row: the row's height, as wide as the name.
    static constexpr int LogoHeight = 48;

    explicit MainWidget(QWidget* parent = nullptr);
    ~MainWidget() override;

    // Shows that a virtual transmitter stands in for USB (title and banner).
    void setSimulated(bool simulated);

    QHomeWidgetForm* homePage() const { return m_home; }
    // These build their page if it has not been shown yet.
    QDevicesWidgetForm* devicePage();
    FAQuestionWidgetForm* faqPage();
    PersoonlyClassForm* personalCentre();
    QMenu* personalMenu() const { return m_menu; }
    int currentPage() const;

public slots:
    void onBtnBottomFunction();
    void onMiniBtnFunction();
    void onCanselBtnFunction();
    void onMenuBtnFunction();
    void onPersonReturn();
    void onDealCurretIndex(int index);
    void onDealExitFun();
    void onReturnMainWidget();
    void handleTimeout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setBackground();
    void setPageButtonSelected(QPushButton* button, bool selected);
    void setPersonalHover(bool hovered);
    void leaveLinkMode();
    PictureButton* pageButton(int index) const;
    // Builds page `index` of the stack in place of its stand-in.
    void ensurePage(int index);

    Ui::MainWidget* ui;
    QHomeWidgetForm* m_home = nullptr;
    QDevicesWidgetForm* m_devices = nullptr;
    RepairWidgetForm* m_repair = nullptr;
    FAQuestionWidgetForm* m_faq = nullptr;
    ProductWidgetForm* m_product = nullptr;
    PersoonlyClassForm* m_personal = nullptr;
    // The home page's last word on the device page's transfer buttons
    // (firmware, export, import), for a device page built after it.
    QStringList m_deviceButtons;
    QMenu* m_menu = nullptr;
    QTimer* m_timer = nullptr;
    WindowDrag m_drag;
    // The background's title and bottom rows: the page area hides the rest.
    QImage m_frameTop;
    QImage m_frameBottom;
};
