#include "ui/QHomeWidgetForm.h"
#include "ui_QHomeWidgetForm.h"

#include "ui/ShowToopTipsForm.h"

QHomeWidgetForm::QHomeWidgetForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::QHomeWidgetForm), m_tip(new ShowToopTipsForm(this)) {
    ui->setupUi(this);
}

QHomeWidgetForm::~QHomeWidgetForm() { delete ui; }

bool QHomeWidgetForm::isDeviceConnected() {
    if (deviceAttached)
        return true;
    emit onSetCurrentIndex(0);
    m_tip->setShowText(tr("提示"), tr("未检测到联机设备，请将设备连接电脑再试！"), tr("确定"));
    m_tip->exec();
    return false;
}
