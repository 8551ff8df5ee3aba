/*
 * Builds the model import start page's frame: a vertical layout with a named title label, held at
 * the top by a stretch below it.
 */
#include "model/InputStartWidget.h"

#include <QLabel>
#include <QVBoxLayout>

InputStartWidget::InputStartWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InputStartWidget"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("模型导入"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(title);
    layout->addStretch(1);
}

void InputStartWidget::on_pushButton_clicked() {}
