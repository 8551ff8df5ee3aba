#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// One attachment row: the file name and a delete button. Clicking the row
// asks to show the file, the button to remove it.
class AccountItem : public QWidget {
    Q_OBJECT
public:
    explicit AccountItem(const QString& path, QWidget* parent = nullptr);

    QString path() const { return m_path; }

signals:
    void showAccount(QString account);
    void removeAccount(QString account);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_path;
    QLabel* m_label;
    QPushButton* m_delete;
};
