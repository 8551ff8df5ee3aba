#include "model/OutputStartForm.h"
#include "ui_OutputStartForm.h"

#include "device/USBManager.h"
#include "model/ModelLink.h"
#include "platform/Deadline.h"
#include "ui/ReceiverCheck.h"
#include "update/ProgressForm.h"

#include <QDebug>

OutputStartForm::OutputStartForm(QWidget* parent) : QWidget(parent), ui(new Ui::OutputStartForm) {
    ui->setupUi(this);
}

OutputStartForm::~OutputStartForm() { delete ui; }

void OutputStartForm::on_pushButton_clicked() {
    if (!ReceiverCheck::run(this))
        return;
    {
        ProgressForm progress(window(), tr("加载模型数据..."), ProgressForm::ModelList, QString());
        if (progress.exec() != QDialog::Accepted)
            return;
    }
    ReceiverCheck::waitForLink();
    USBManager* usb = USBManager::getInstance();
    usb->replyCmd = 0;
    if (!ModelLink::enterMode(3, Deadline(ReceiverCheck::WindowMs)))
        qDebug() << "未接收到遥控器返回数据，等待超时!" << usb->block.cmd;
    emit index(3);
    emit nextWidget(3);
}
