#pragma once

#include "net/RepairRequest.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// One product of a repair request: model, serial, fault, shop, purchase
// time, returned parts and its attachments (at most 50 MiB together).
class AddProductForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int TipMs = 3000;

    explicit AddProductForm(QWidget* parent = nullptr);

    RepairProduct product() const;
    QStringList attachments() const { return m_files; }
    // Adds a file unless the item's attachments would then exceed the limit
    // (then the tip dialog, and false).
    bool addAttachment(const QString& path);
    bool isWritingDiagnostics() const { return m_writingDiagnostics; }
    // The product's number in the request (shown in the title).
    void setNumber(int number);

signals:
    void deleteSingnals();

public slots:
    void onLookBtn();
    void onFindFileBtn();
    // Writes the diagnostics archive into a temporary file and attaches it.
    void onDiagnosticsBtn();
    void showAccount(QString account);
    void removeAccount(QString account);
    void onCurrentIndex(QString text);
    void oneditTextChanged(QString text);
    void handleTimeout();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void showTip(const QString& text);

    QLabel* m_title;
    QComboBox* m_model;
    QLineEdit* m_serial;
    QPushButton* m_lookBtn;
    QComboBox* m_fault;
    QPlainTextEdit* m_description;
    QLineEdit* m_shop;
    QComboBox* m_time;
    QComboBox* m_parts;
    QPushButton* m_fileBtn;
    QPushButton* m_removeBtn;
    QPushButton* m_diagBtn;
    bool m_writingDiagnostics = false;
    QLabel* m_tipLabel;
    QVBoxLayout* m_fileLayout;
    QStringList m_files;
    int m_timerId = 0;
};
