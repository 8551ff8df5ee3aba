#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The repair look-up: by mobile number or query code, one table row per
// stored product with its state and shipping.
class SelectWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit SelectWidgetForm(QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    bool isSearching() const { return m_searching; }

signals:
    // After a look-up has ended; false when the database could not be asked.
    void lookupEnded(bool ok);

public slots:
    void onSelectBtnFun();

private:
    void showRows(bool ok, const QList<QStringList>& rows);

    QLineEdit* m_lineEdit;
    QPushButton* m_selectBtn;
    QLabel* m_inforLabel;
    QTableWidget* m_table;
    bool m_searching = false;
};
