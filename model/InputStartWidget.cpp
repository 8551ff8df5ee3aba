#include "model/InputStartWidget.h"
#include "ui_InputStartWidget.h"

#include "data/DataManager.h"
#include "ui/FileChooser.h"
#include "ui/ReceiverCheck.h"
#include "update/ProgressForm.h"

#include <QDebug>

InputStartWidget::InputStartWidget(QWidget* parent) : QWidget(parent), ui(new Ui::InputStartWidget) {
    ui->setupUi(this);
}

InputStartWidget::~InputStartWidget() { delete ui; }

void InputStartWidget::on_pushButton_clicked() {
    if (!ReceiverCheck::run(this))
        return;
    const QString path = FileChooser::instance()->openFileName(
        this, tr("选择文件路径"), DataManager::instance()->fileDirectory, tr("Model File(*.kvdll)"));
    qDebug() << "filename : " << path;
    if (path.isEmpty())
        return;
    ReceiverCheck::waitForLink();
    ProgressForm progress(window(), tr("打开模型文件..."), ProgressForm::ImportCheck, path);
    if (progress.exec() == QDialog::Accepted)
        emit nextWidget(4);
}
