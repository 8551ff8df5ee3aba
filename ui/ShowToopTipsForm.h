#pragma once

#include "ui/WindowDrag.h"

#include <QDialog>
#include <QString>

namespace Ui {
class ShowToopTipsForm;
}

// The common prompt: a title, a message and up to two buttons. pushButton01
// accepts, pushButton02 rejects; the close button (and Escape, and closing
// the window) accepts and sets the closed flag, so a caller tells the first
// button from a dismissal by testing the result and then isClosed(). A
// dismissal never counts as pushButton02, which some callers use for "go on".
class ShowToopTipsForm : public QDialog {
    Q_OBJECT
public:
    explicit ShowToopTipsForm(QWidget* parent = nullptr);
    ~ShowToopTipsForm() override;

    // Texts in this order; a button whose text is empty is hidden.
    void setShowText(const QString& title, const QString& message, const QString& button01,
                     const QString& button02 = QString());
    bool isClosed() const { return m_closed; }

    // Builds, shows modally and returns the result; *closed receives the flag.
    static int ask(QWidget* parent, const QString& title, const QString& message, const QString& button01,
                   const QString& button02 = QString(), bool* closed = nullptr);
    // Asks before a save replaces an existing file; true when there is no
    // file at the path or the user chose to replace it.
    static bool confirmReplace(QWidget* parent, const QString& path);

    int exec() override;

public slots:
    void on_pushButton01_clicked();
    void on_pushButton02_clicked();
    void on_closeBtn_clicked();
    // Escape and the window's close both end here: like the close button.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void centreOnMainWindow();

    Ui::ShowToopTipsForm* ui;
    bool m_closed = false;
    WindowDrag m_drag;
};
