/*
 * Builds a plain start page for the export flow with a title label and a stretch; its button slot
 * does nothing.
 */
#include "model/OutputStartForm.h"

#include <QLabel>
#include <QVBoxLayout>

OutputStartForm::OutputStartForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OutputStartForm"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("模型导出"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(title);
    layout->addStretch(1);
}

void OutputStartForm::on_pushButton_clicked() {}
