/*
 * Builds the repair page from its generated form and deletes it in the destructor.
 */
#include "service/RepairWidgetForm.h"
#include "ui_RepairWidgetForm.h"

RepairWidgetForm::RepairWidgetForm(QWidget* parent) : QWidget(parent), ui(new Ui::RepairWidgetForm) { ui->setupUi(this); }

RepairWidgetForm::~RepairWidgetForm() { delete ui; }
