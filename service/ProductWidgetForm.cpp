/*
 * Builds the product feedback page from its generated form and deletes that form object in the
 * destructor.
 */
#include "service/ProductWidgetForm.h"
#include "ui_ProductWidgetForm.h"

ProductWidgetForm::ProductWidgetForm(QWidget* parent) : QWidget(parent), ui(new Ui::ProductWidgetForm) { ui->setupUi(this); }

ProductWidgetForm::~ProductWidgetForm() { delete ui; }
