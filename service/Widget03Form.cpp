#include "service/Widget03Form.h"

#include "app/AppVersion.h"

#include <QLabel>
#include <QVBoxLayout>

Widget03Form::Widget03Form(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Widget03Form"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* head = new QLabel(tr("系统版本"), this);
    head->setObjectName(QStringLiteral("pageTitleLabel"));
    layout->addWidget(head);
    layout->addStretch();
    auto* logo = new QLabel(QStringLiteral("KORVEX Assistant"), this);
    logo->setObjectName(QStringLiteral("versionLogoLabel"));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    m_version = new QLabel(tr("当前软件版本：") + AppVersion::text(), this);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_version);
    layout->addStretch();
}

QString Widget03Form::versionText() const { return m_version->text(); }
