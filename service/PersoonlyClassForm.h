#pragma once

#include "ui/WindowDrag.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;
class Widget01Form;
class Widget03Form;
class Widget04Form;

// The personal centre: its own frameless top-level window with the pages
// personal data (0), system version (1) and contact us (2), a log-out button
// and the way back to the main window.
class PersoonlyClassForm : public QWidget {
    Q_OBJECT
public:
    explicit PersoonlyClassForm(QWidget* parent = nullptr);
    ~PersoonlyClassForm() override;

    void goToPage(int index);
    int currentPage() const;

    Widget01Form* profilePage() const { return m_profile; }
    Widget03Form* versionPage() const { return m_version; }
    Widget04Form* contactPage() const { return m_contact; }

signals:
    void ReturnSignal();

public slots:
    void ReturnBtnFun();
    void onMiniBtnFunction();
    void onCanselBtnFunction();
    void onGoToPage();
    void onDealExitFun();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* m_returnBtn;
    QPushButton* m_miniBtn;
    QPushButton* m_canselBtn;
    QPushButton* m_buttons[4];
    QStackedWidget* m_stack;
    Widget01Form* m_profile;
    Widget03Form* m_version;
    Widget04Form* m_contact;
    WindowDrag m_drag;
};
