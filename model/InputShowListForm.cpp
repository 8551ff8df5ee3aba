/*
 * Builds the import list page's frame: a vertical layout with a named title label, held at the top
 * by a stretch below it.
 */
#include "model/InputShowListForm.h"

#include <QLabel>
#include <QVBoxLayout>

InputShowListForm::InputShowListForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InputShowListForm"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("导入模型列表"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(title);
    layout->addStretch(1);
}

void InputShowListForm::refreshList() {}
