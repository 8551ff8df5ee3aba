#pragma once

#include "model/ImportMapping.h"
#include "ui/WindowDrag.h"

#include <QDialog>
#include <QTimer>
#include <QVector>

class QLineEdit;
class QPushButton;
class QWidget;

namespace Ui {
class InputWidgetForm;
}

// The mapping dialog: the file's models on the left, the transmitter's slot
// rows on the right. The user places file models into rows (a chosen row
// first, then free ones), names them and starts the import; the new model
// order goes to the transmitter only after the import has succeeded.
class InputWidgetForm : public QDialog {
    Q_OBJECT
public:
    explicit InputWidgetForm(QWidget* parent = nullptr);
    ~InputWidgetForm() override;

    const ImportMapping& mapping() const { return m_map; }
    int selectedRow() const { return m_selected; }
    // The row widgets (built once when the dialog opens).
    QPushButton* rowButton(int r) const { return m_rows.value(r).button; }
    QLineEdit* rowEdit(int r) const { return m_rows.value(r).edit; }
    // Ticks a candidate of the left list.
    void setCandidateChecked(int k, bool checked);

public slots:
    void on_sureBtn_clicked();
    void on_canselBtn_clicked();
    void on_closeBtn_clicked();
    void onRespeatBtn();
    void onCheckStateSet();
    void onDealAddBtn();
    void onDealDeleteBtn();
    void onDealSelectBtn();
    void onDownBtn();
    void onUpBtn();
    void handleTimeout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct SlotRow {
        QWidget* box = nullptr;
        QPushButton* button = nullptr;
        QLineEdit* edit = nullptr;
    };
    void buildRows();
    void showRows();
    void showCandidates();
    QList<int> checkedCandidates() const;
    void onNameEdited(int r);
    // Takes every edited name; false (the user told) when one is refused.
    bool commitNames();
    bool commitName(int r);
    void tell(const QString& text);

    Ui::InputWidgetForm* ui;
    ImportMapping m_map;
    QVector<SlotRow> m_rows;
    int m_selected = -1;
    bool m_telling = false;
    QTimer m_timer;
    WindowDrag m_drag;
};
