#include "service/RepairWidgetForm.h"

#include "service/ReportWidgetForm.h"
#include "service/SelectWidgetForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

RepairWidgetForm::RepairWidgetForm(QWidget* parent)
    : QWidget(parent), m_tab01(new QPushButton(tr("维修申报"), this)), m_tab02(new QPushButton(tr("维修查询"), this)),
      m_stack(new QStackedWidget(this)), m_report(new ReportWidgetForm(this)), m_select(new SelectWidgetForm(this)) {
    setObjectName(QStringLiteral("RepairWidgetForm"));
    m_tab01->setObjectName(QStringLiteral("pushButton01"));
    m_tab02->setObjectName(QStringLiteral("pushButton02"));
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_tab01->setProperty("name", 0);
    m_tab02->setProperty("name", 1);
    m_stack->addWidget(m_report);
    m_stack->addWidget(m_select);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    for (QPushButton* b : {m_tab01, m_tab02}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("tab", true);
        tabs->addWidget(b);
        connect(b, &QPushButton::clicked, this, &RepairWidgetForm::onGoToPageFun);
    }
    tabs->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->setSpacing(8);
    layout->addLayout(tabs);
    layout->addWidget(m_stack, 1);
    showPage(0);
}

int RepairWidgetForm::currentPage() const { return m_stack->currentIndex(); }

void RepairWidgetForm::onGoToPageFun() {
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int index = name.toInt(&ok);
    if (!name.isValid() || !ok || index < 0 || index > 1)
        return;
    showPage(index);
}

void RepairWidgetForm::showPage(int index) {
    for (QPushButton* b : {m_tab01, m_tab02}) {
        b->setProperty("selected", b->property("name").toInt() == index);
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
    m_stack->setCurrentIndex(index);
}
