/*
 * Looks up repairs by the trimmed mobile number or query code and lists one table row per returned
 * record. A look-up runs through ServiceWorker::run: the job calls RepairLookup::find and packs
 * its result into a LookupResult, and the callback passes it to showRows, which fills the table
 * and emits lookupEnded. m_searching and the disabled button allow one look-up at a time until
 * showRows resets them.
 */
#include "service/SelectWidgetForm.h"

#include "net/MySQLManager.h"
#include "net/RepairLookup.h"
#include "net/RepairRequest.h"
#include "net/ServiceWorker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Carries the look-up's success flag and rows from the job to the callback; ok stays false unless
// find reports success.
struct LookupResult {
    bool ok = false;
    QList<QStringList> rows;
};
} // namespace

SelectWidgetForm::SelectWidgetForm(QWidget* parent)
    : QWidget(parent), m_lineEdit(new QLineEdit(this)), m_selectBtn(new QPushButton(tr("查询"), this)),
      m_inforLabel(new QLabel(this)), m_table(new QTableWidget(0, 6, this)) {
    setObjectName(QStringLiteral("SelectWidgetForm"));
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_selectBtn->setObjectName(QStringLiteral("selectBtn"));
    m_inforLabel->setObjectName(QStringLiteral("inforLabel"));
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_lineEdit->setPlaceholderText(tr("请输入手机号/查询码"));
    m_selectBtn->setCursor(Qt::PointingHandCursor);
    m_table->setHorizontalHeaderLabels(
        {tr("序号"), tr("产品型号"), tr("当前状态"), tr("进程"), tr("发货物流"), tr("发货快递单号")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto* row = new QHBoxLayout;
    row->addWidget(m_lineEdit, 1);
    row->addWidget(m_selectBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_inforLabel);
    layout->addWidget(m_table, 1);

    connect(m_selectBtn, &QPushButton::clicked, this, &SelectWidgetForm::onSelectBtnFun);
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &SelectWidgetForm::onSelectBtnFun);
}

void SelectWidgetForm::onSelectBtnFun() {
    // Both the button and the Enter key end here, so this flag also stops a second look-up started
    // by Enter.
    if (m_searching)
        return;
    const QString key = m_lineEdit->text().trimmed();
    m_inforLabel->clear();
    // An empty key clears the table without a message and asks nothing.
    if (key.isEmpty()) {
        m_table->setRowCount(0);
        return;
    }
    if (!MySQLManager::instance()->isNetworkOnline()) {
        m_table->setRowCount(0);
        m_inforLabel->setText(tr("网络异常,请稍后再试!"));
        return;
    }
    m_searching = true;
    m_selectBtn->setEnabled(false);
    ServiceWorker::run<LookupResult>(
        this,
        [key] {
            LookupResult r;
            r.ok = RepairLookup::find(key, &r.rows);
            return r;
        },
        [this](LookupResult r) { showRows(r.ok, r.rows); });
}

void SelectWidgetForm::showRows(bool ok, const QList<QStringList>& rows) {
    m_searching = false;
    m_selectBtn->setEnabled(true);
    m_table->setRowCount(0);
    if (!ok)
        m_inforLabel->setText(tr("查询失败，请稍后再试!"));
    else if (rows.isEmpty())
        m_inforLabel->setText(tr("未查询到维修记录"));
    for (int i = 0; i < rows.size(); ++i) {
        m_table->insertRow(i);
        // Column 0 holds the row's position, so record value c goes to column c+1: values 1 to 3
        // land under state, progress and shipping company and pass through RepairRequest::display,
        // the others are shown as stored.
        m_table->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        const QStringList& r = rows.at(i);
        for (int c = 0; c < r.size(); ++c) {
            // State and progress are texts the program wrote or the staff set.
            const QString text = (c == 1 || c == 2 || c == 3) ? RepairRequest::display(r.at(c)) : r.at(c);
            m_table->setItem(i, c + 1, new QTableWidgetItem(text));
        }
    }
    emit lookupEnded(ok);
}
