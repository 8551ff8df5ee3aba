#pragma once

#include "ui/WindowDrag.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTextBrowser;

// The privacy dialog: the privacy policy and the terms of service, one at a
// time. "同意" accepts; "不同意" and the close button reject.
class InforForm : public QDialog {
    Q_OBJECT
public:
    explicit InforForm(QWidget* parent = nullptr);

    void setTexts(const QString& privacyPolicy, const QString& termsOfService);
    // 0 = privacy policy shown, 1 = terms of service.
    int currentText() const { return m_current; }

public slots:
    void showPolicy();
    void showTerms();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showText(int index);

    QString m_texts[2];
    int m_current = 0;
    QTextBrowser* m_browser;
    QPushButton* m_policyBtn;
    QPushButton* m_termsBtn;
    WindowDrag m_drag;
};
