#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

namespace Ui {
class InputShowListForm;
}

// The models of the chosen model file, 20 a page; the import button reads
// the transmitter's model list and opens the mapping dialog.
class InputShowListForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowsPerPage = 20;

    explicit InputShowListForm(QWidget* parent = nullptr);
    ~InputShowListForm() override;

    // Takes the file's model names afresh, page 1.
    void refreshList();
    QStringList shownNames() const { return m_names; }
    int currentPage() const { return m_page; }
    int pageCount() const { return m_pageCount; }

signals:
    void restartWidget();
    void ShowInputWidget();
    // Asks the container for one of its pages (the container wires every page alike).
    void nextWidget(int index);

public slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();
    void onLeftPage();
    void onRightPage();

private slots:
    void openMappingDialog();

private:
    void showPage();

    Ui::InputShowListForm* ui;
    QLabel* m_rows[RowsPerPage] = {};
    QStringList m_names;
    int m_page = 0;
    int m_pageCount = 0;
};
