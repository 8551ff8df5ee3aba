#pragma once

#include "model/ModelListEntry.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

class QCheckBox;

namespace Ui {
class OutPutWidgetForm;
}

// The transmitter's used models, 20 rows a page, with a tick per model that
// survives paging; exports the ticked ones into a model file. The 20 row
// boxes are the form's own and only change their texts between pages.
class OutPutWidgetForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowsPerPage = 20;

    explicit OutPutWidgetForm(QWidget* parent = nullptr);
    ~OutPutWidgetForm() override;

    // Takes the used entries of the model list afresh, nothing ticked, page 1.
    void refreshList();
    QStringList shownNames() const;
    bool isTicked(int model) const { return m_checked.value(model, false); }
    int currentPage() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    // "Korvex01-" + the device name (characters a file name cannot hold
    // replaced) + ".kvdll".
    static QString suggestedFileName(const QString& deviceName);
    // The path with ".kvdll" added when it has no extension.
    static QString withModelExtension(const QString& path);

signals:
    void restartWidget();
    void nextWidget(int index);

public slots:
    void on_pushButton_clicked();
    void onCheckStateSet();
    void on_pushButton_2_clicked();
    void onLeftPage();
    void onRightPage();
    void onBtnBottomFunction();
    void handleTimeout();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showPage();
    void updateExportButton();
    void clearTicks();

    Ui::OutPutWidgetForm* ui;
    QCheckBox* m_rows[RowsPerPage] = {};
    QList<ModelListEntry> m_entries; // the shown (used) entries, model-list order
    QVector<bool> m_checked;
    int m_ticked = 0;
    int m_page = 0;
    int m_pageCount = 0;
    QTimer m_timer;
};
