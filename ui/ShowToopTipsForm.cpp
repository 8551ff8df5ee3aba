/*
 * Frameless, application-modal tip dialog with one or two buttons, centred on the visible main
 * window. ask builds a dialog, runs it and can report whether it was closed from the title bar.
 * Three outcomes are possible: the first button returns Accepted, the second returns Rejected, and
 * close or Escape returns Accepted with isClosed() true.
 */
#include "ui/ShowToopTipsForm.h"
#include "ui_ShowToopTipsForm.h"

#include "ui/PictureButton.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScreen>

ShowToopTipsForm::ShowToopTipsForm(QWidget* parent) : QDialog(parent), ui(new Ui::ShowToopTipsForm) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("KORVEX Assistant"));
    ui->closeBtn->setTitleLook(PictureButton::TitleLook::SmallCloseOnDark);
}

ShowToopTipsForm::~ShowToopTipsForm() { delete ui; }

void ShowToopTipsForm::setShowText(const QString& title, const QString& message, const QString& button01,
                                   const QString& button02) {
    ui->titleLabel->setText(title);
    ui->textLabel->setText(message);
    ui->pushButton01->setText(button01);
    ui->pushButton02->setText(button02);
    // An empty label hides its button, so a one-button tip passes an empty second label.
    ui->pushButton01->setVisible(!button01.isEmpty());
    ui->pushButton02->setVisible(!button02.isEmpty());
}

bool ShowToopTipsForm::confirmReplace(QWidget* parent, const QString& path) {
    if (!QFileInfo::exists(path))
        return true;
    bool closed = false;
    const int answer = ask(parent, tr("提示"), tr("文件“%1”已存在，是否覆盖？").arg(QFileInfo(path).fileName()),
                           tr("覆盖"), tr("取消"), &closed);
    // Closing also yields Accepted, so the closed flag is checked as well. Only the first button
    // means overwrite.
    return answer == QDialog::Accepted && !closed;
}

int ShowToopTipsForm::ask(QWidget* parent, const QString& title, const QString& message, const QString& button01,
                          const QString& button02, bool* closed) {
    ShowToopTipsForm tip(parent);
    tip.setShowText(title, message, button01, button02);
    const int result = tip.exec();
    if (closed)
        *closed = tip.isClosed();
    return result;
}

int ShowToopTipsForm::exec() {
    // Cleared on every run, so a dialog that is reused does not report an earlier close.
    m_closed = false;
    return QDialog::exec();
}

void ShowToopTipsForm::on_pushButton01_clicked() { accept(); }

void ShowToopTipsForm::on_pushButton02_clicked() { QDialog::reject(); }

void ShowToopTipsForm::on_closeBtn_clicked() {
    m_closed = true;
    accept();
}

// Escape and any other reject() go to the close path and give Accepted with the closed flag set.
// Only the second button reaches QDialog::reject and gives Rejected.
void ShowToopTipsForm::reject() { on_closeBtn_clicked(); }

void ShowToopTipsForm::showEvent(QShowEvent* event) {
    centreOnMainWindow();
    QDialog::showEvent(event);
}

// The area is the first visible MainWidget, else the parent's window, else the primary screen's
// available area. For example, an 1280×800 area at (0,0) and a 400×200 dialog give the position
// (440,300).
void ShowToopTipsForm::centreOnMainWindow() {
    QRect area;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && w->inherits("MainWidget")) {
            area = w->frameGeometry();
            break;
        }
    }
    if (area.isNull() && parentWidget())
        area = parentWidget()->window()->frameGeometry();
    if (area.isNull() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void ShowToopTipsForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void ShowToopTipsForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

// The release is also passed to QDialog so its default handling still runs.
void ShowToopTipsForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QDialog::mouseReleaseEvent(event);
}
