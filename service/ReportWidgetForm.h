#pragma once

#include "net/RepairRequest.h"
#include "net/RepairSubmission.h"

#include <QList>
#include <QString>
#include <QWidget>

class AddProductForm;
class QScrollArea;
class QVBoxLayout;
class SelectProductForm;
class ShowProgressForm;
class Sms;

// The repair declaration: the process overview, up to ten products and the
// contact form; submits through RepairSubmission.
class ReportWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit ReportWidgetForm(QWidget* parent = nullptr);

    QList<AddProductForm*> productItems() const { return m_items; }
    SelectProductForm* contactForm() const { return m_contact; }
    RepairSubmission* submission() const { return m_submission; }
    QString findCode() const { return m_findCode; }
    RepairRequest request() const;

signals:
    void sendInfomation(QString info);
    // After a submission has ended, stored or not.
    void submissionEnded(bool stored);

public slots:
    void onDealCommitBtn();
    void onCommitBtnFun();
    void onClearItem();
    void deleteProductItem();

private:
    void onSubmissionFinished(const RepairSubmission::Outcome& outcome);
    void renumber();

    QScrollArea* m_scroll;
    ShowProgressForm* m_progress;
    QVBoxLayout* m_itemLayout;
    SelectProductForm* m_contact;
    QList<AddProductForm*> m_items;
    QString m_findCode;
    Sms* m_sms;
    RepairSubmission* m_submission;
};
