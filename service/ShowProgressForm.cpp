/*
 * Shows the six repair steps, either over the bundled picture when it loads, with a number label
 * in each circle and the step names in a row beneath, or else as a row of numbered labels joined
 * by arrows.
 */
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

    const QStringList steps = {tr("申报维修"), tr("售后确认"), tr("已收货"), tr("维修中"), tr("已发货"), tr("客户签收")};
    const QPixmap picture(QStringLiteral(":/Img/reportPicture.png"));
    if (!picture.isNull()) {
        // The picture draws six equal columns with a circle in the middle of
        // each: the numbers go into the circles, the names under them.
        const int column = picture.width() / steps.size();
        auto* strip = new QWidget(this);
        // The strip is as wide as the picture, so the row of names can split into the same
        // columns.
        strip->setFixedWidth(picture.width());
        auto* stripLayout = new QVBoxLayout(strip);
        stripLayout->setContentsMargins(0, 0, 0, 0);
        stripLayout->setSpacing(4);
        auto* pictureLabel = new QLabel(strip);
        pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
        pictureLabel->setPixmap(picture);
        pictureLabel->setFixedSize(picture.size());
        stripLayout->addWidget(pictureLabel);
        auto* names = new QHBoxLayout;
        // Zero spacing plus names fixed at column width keep each name under its circle.
        names->setSpacing(0);
        // Example: a 600 by 80 picture gives column 100 and diameter min(100, 80) - 8 = 72, so
        // step 3 (i = 2) sits at x = 200 + 14 = 214, y = 4, as a 72 by 72 label.
        const int diameter = qMin(column, picture.height()) - 8;
        for (int i = 0; i < steps.size(); ++i) {
            auto* number = new QLabel(QString::number(i + 1), pictureLabel);
            number->setObjectName(QStringLiteral("stepNumber"));
            number->setAlignment(Qt::AlignCenter);
            number->setGeometry(column * i + (column - diameter) / 2, (picture.height() - diameter) / 2, diameter,
                                diameter);
            auto* name = new QLabel(steps.at(i), strip);
            name->setObjectName(QStringLiteral("stepLabel%1").arg(i + 1));
            name->setAlignment(Qt::AlignCenter);
            name->setFixedWidth(column);
            names->addWidget(name);
        }
        stripLayout->addLayout(names);
        layout->addWidget(strip, 0, Qt::AlignHCenter);
        // Returning here keeps the fallback row from being added below the picture.
        return;
    }
    // Without the picture the steps stand as a row of labels.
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
        // A dynamic property that style sheets can select on, set only on the fallback labels.
        step->setProperty("step", true);
        step->setAlignment(Qt::AlignCenter);
        row->addWidget(step, 1);
    }
    layout->addLayout(row);
}
