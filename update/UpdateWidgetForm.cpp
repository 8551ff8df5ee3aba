#include "update/UpdateWidgetForm.h"

#include "data/DataManager.h"

#include <QLabel>
#include <QVBoxLayout>

UpdateWidgetForm::UpdateWidgetForm(QWidget* parent)
    : QWidget(parent), m_device(new QLabel(this)), m_versions(new QLabel(this)) {
    setObjectName(QStringLiteral("UpdateWidgetForm"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("固件更新"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    m_device->setObjectName(QStringLiteral("deviceLabel"));
    m_versions->setObjectName(QStringLiteral("versionLabel"));
    m_versions->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(m_device);
    layout->addWidget(m_versions);
    layout->addStretch(1);
    refreshDeviceLabels();
}

void UpdateWidgetForm::refreshDeviceLabels() {
    const DataManager* dm = DataManager::instance();
    m_device->setText(tr("设备：%1").arg(dm->currentDeviceName.isEmpty() ? QStringLiteral("---")
                                                                         : dm->currentDeviceName));
    m_versions->setText(tr("硬件：%1    固件：%2    UID：%3").arg(dm->txHardwareVersion, dm->txFirmwareVersion, dm->txUid));
}
