/*
 * Builds the scrolling repair declaration page and turns the contact form's signals into adding,
 * deleting, clearing and submitting products. m_items holds the product forms in the order
 * m_itemLayout shows them, and renumber() keeps each form's number equal to its position plus one.
 * A commit gathers every product and the contact data into a RepairRequest, validates it and hands
 * it to RepairSubmission. Its finished outcome either reports the error with the form left filled,
 * or resets the page and shows the query code.
 */
#include "service/ReportWidgetForm.h"

#include "net/MySQLManager.h"
#include "service/AddProductForm.h"
#include "service/SelectProductForm.h"
#include "service/ShowProgressForm.h"
#include "sms/Sms.h"
#include "ui/ShowToopTipsForm.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

ReportWidgetForm::ReportWidgetForm(QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_progress(nullptr), m_itemLayout(new QVBoxLayout),
      m_contact(nullptr), m_sms(new Sms(this)), m_submission(new RepairSubmission(this)) {
    setObjectName(QStringLiteral("ReportWidgetForm"));
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    // With a resizable widget the content column grows as product forms are added, and only
    // vertical scrolling is offered.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("scrollContent"));
    m_progress = new ShowProgressForm(content);
    m_contact = new SelectProductForm(content);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 8, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(m_progress);
    m_itemLayout->setSpacing(12);
    // Products go into this inner layout, so new forms always land between the process strip and
    // the contact form; the stretch after them keeps the column packed at the top.
    contentLayout->addLayout(m_itemLayout);
    contentLayout->addWidget(m_contact);
    contentLayout->addStretch(1);
    m_scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    m_submission->setSms(m_sms);
    connect(this, &ReportWidgetForm::sendInfomation, m_contact, &SelectProductForm::showInfoLable);
    connect(m_contact, &SelectProductForm::addProduct, this, &ReportWidgetForm::onDealCommitBtn);
    connect(m_contact, &SelectProductForm::deleteProduct, this, &ReportWidgetForm::deleteProductItem);
    connect(m_contact, &SelectProductForm::commitProduct, this, &ReportWidgetForm::onCommitBtnFun);
    connect(m_contact, &SelectProductForm::clearItem, this, &ReportWidgetForm::onClearItem);
    connect(m_submission, &RepairSubmission::finished, this, &ReportWidgetForm::onSubmissionFinished);
    // Runs after the content is set on the scroll area, so the page opens with one product form
    // numbered 1.
    onDealCommitBtn();
}

void ReportWidgetForm::onDealCommitBtn() {
    if (m_items.size() >= RepairRequest::MaxProducts) {
        ShowToopTipsForm::ask(this, tr("提示"), tr("仅支持添加10个产品，更多产品请再次申报或联系客服!"), tr("确定"));
        return;
    }
    auto* item = new AddProductForm(m_scroll->widget());
    m_items << item;
    m_itemLayout->addWidget(item);
    connect(item, &AddProductForm::deleteSingnals, this, &ReportWidgetForm::deleteProductItem);
    renumber();
}

void ReportWidgetForm::deleteProductItem() {
    if (m_submission->isRunning() || m_items.size() <= 1)
        return; // a request keeps at least one product
    // The contact form's delete button is not a product form, so the cast gives null and the last
    // product goes; a product form's own delete signal removes that very form.
    auto* item = qobject_cast<AddProductForm*>(sender());
    if (!item || !m_items.contains(item))
        item = m_items.last();
    m_items.removeAll(item);
    m_itemLayout->removeWidget(item);
    // deleteLater waits for the event loop, so a form whose own signal led here is not destroyed
    // while that signal is still being delivered.
    item->deleteLater();
    renumber();
}

void ReportWidgetForm::renumber() {
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setNumber(i + 1);
}

void ReportWidgetForm::onClearItem() {
    while (m_items.size() > 1) {
        AddProductForm* item = m_items.takeLast();
        m_itemLayout->removeWidget(item);
        item->deleteLater();
    }
    // The loop stops at one form, which is taken as well; with the list empty, onDealCommitBtn
    // adds a fresh form numbered 1.
    if (!m_items.isEmpty()) {
        AddProductForm* first = m_items.takeFirst();
        m_itemLayout->removeWidget(first);
        first->deleteLater();
    }
    onDealCommitBtn();
    m_contact->clearContact();
}

RepairRequest ReportWidgetForm::request() const {
    RepairRequest r;
    for (const AddProductForm* item : m_items)
        r.products << item->product();
    r.contact = m_contact->contact();
    return r;
}

void ReportWidgetForm::onCommitBtnFun() {
    if (m_submission->isRunning())
        return; // one submission at a time: a second click adds nothing
    if (!MySQLManager::instance()->isNetworkOnline()) {
        emit sendInfomation(tr("网络异常,请稍后再试!"));
        return;
    }
    const RepairRequest r = request();
    const QString problem = r.validate();
    if (!problem.isEmpty()) {
        emit sendInfomation(problem);
        return;
    }
    // Buttons are locked only if start() reports that the submission began.
    if (m_submission->start(r))
        m_contact->setSubmitting(true);
}

void ReportWidgetForm::onSubmissionFinished(const RepairSubmission::Outcome& outcome) {
    m_contact->setSubmitting(false);
    if (!outcome.stored) {
        // The form stays filled so the user can try again.
        emit sendInfomation(outcome.message);
        emit submissionEnded(false);
        return;
    }
    m_findCode = outcome.queryCode;
    onClearItem();
    m_contact->showSuccess();
    m_scroll->verticalScrollBar()->setValue(0);
    emit submissionEnded(true);
    ShowToopTipsForm::ask(this, tr("提示"),
                          tr("提交成功!您的查询码为 %1 ，已通过短信发送至您的手机，可在“维修查询”中查看维修进度。")
                              .arg(outcome.queryCode),
                          tr("确定"));
}
