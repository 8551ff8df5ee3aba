#include "model/OutPutWidgetForm.h"

#include <QLabel>
#include <QVBoxLayout>

OutPutWidgetForm::OutPutWidgetForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OutPutWidgetForm"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("导出模型列表"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(title);
    layout->addStretch(1);
}

void OutPutWidgetForm::refreshList() {}
