#include "service/ShowProgressForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QVariant>

ShowProgressForm::ShowProgressForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ShowProgressForm"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* title = new QLabel(tr("维修流程"), this);
    title->setObjectName(QStringLiteral("sectionLabel"));
    layout->addWidget(title);

    const QPixmap picture(QStringLiteral(":/Img/reportPicture.png"));
    if (!picture.isNull()) {
        auto* pictureLabel = new QLabel(this);
        pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
        pictureLabel->setPixmap(picture);
        pictureLabel->setAlignment(Qt::AlignCenter);
        layout->addWidget(pictureLabel);
    }
    const QStringList steps = {tr("申报维修"), tr("售后确认"), tr("已收货"), tr("维修中"), tr("已发货"), tr("客户签收")};
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (int i = 0; i < steps.size(); ++i) {
        if (i > 0) {
            auto* arrow = new QLabel(QStringLiteral("→"), this);
            arrow->setObjectName(QStringLiteral("arrowLabel"));
            row->addWidget(arrow);
        }
        auto* step = new QLabel(QStringLiteral("%1  %2").arg(i + 1).arg(steps.at(i)), this);
        step->setObjectName(QStringLiteral("stepLabel%1").arg(i + 1));
        step->setProperty("step", true);
        step->setAlignment(Qt::AlignCenter);
        row->addWidget(step, 1);
    }
    layout->addLayout(row);
}
