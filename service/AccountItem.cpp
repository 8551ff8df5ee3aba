/*
 * A clickable row for one attached file: a label showing the name and a delete button. The row
 * stores its path, which is the key in both signals. A click on the row emits showAccount, and the
 * button emits removeAccount. The owning form decides what either signal does.
 */
#include "service/AccountItem.h"

#include "net/AttachmentList.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

AccountItem::AccountItem(const QString& path, QWidget* parent)
    : QWidget(parent), m_path(path), m_label(new QLabel(this)), m_delete(new QPushButton(this)) {
    setObjectName(QStringLiteral("AccountItem"));
    setAttribute(Qt::WA_StyledBackground);
    m_label->setObjectName(QStringLiteral("nameLabel"));
    // The label shows only what AttachmentList::fileName gives. The tooltip keeps the full path
    // visible.
    m_label->setText(AttachmentList::fileName(path));
    m_label->setToolTip(path);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_delete->setObjectName(QStringLiteral("deleteBtn"));
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setToolTip(tr("删除"));
    const QIcon icon(QStringLiteral(":/Img/delete.png"));
    // An icon with no available sizes is treated as missing, so the button falls back to a text
    // cross.
    if (icon.availableSizes().isEmpty())
        m_delete->setText(QStringLiteral("×"));
    else
        m_delete->setIcon(icon);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 4, 2);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_delete);
    // The path is captured when the row is built, so the receiver learns which row asked for
    // removal.
    connect(m_delete, &QPushButton::clicked, this, [this] { emit removeAccount(m_path); });
}

// A left-button release anywhere on the row asks to show the file. The event is still passed to
// the base class for default handling.
void AccountItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit showAccount(m_path);
    QWidget::mouseReleaseEvent(event);
}
