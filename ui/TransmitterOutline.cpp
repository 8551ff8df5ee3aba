/*
 * Paints the outline into a new transparent image on each call: shapes are stroked only, x
 * positions scale with Width and y positions are fixed pixels.
 */
#include "ui/TransmitterOutline.h"

#include <QColor>
#include <QPainter>
#include <QPen>

QImage TransmitterOutline::draw(bool present) {
    const int w = Width;
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(present ? 1.0 : 0.4);
    const QColor line(present ? QColor(0x1E, 0x7B, 0xFF) : QColor(0x6B, 0x72, 0x80));
    p.setPen(QPen(line, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(w * 0.74, 38), QPointF(w * 0.84, 8));
    // With Width 300 the body spans x 54 to 246 and y 38 to 138, and the stick circles below are
    // centred at x 99 and 201, y 92.
    p.drawRoundedRect(QRectF(w * 0.18, 38, w * 0.64, 100), 22, 22);
    p.drawEllipse(QPointF(w * 0.33, 92), 22, 22);
    p.drawEllipse(QPointF(w * 0.67, 92), 22, 22);
    p.drawEllipse(QPointF(w * 0.33, 92), 4, 4);
    p.drawEllipse(QPointF(w * 0.67, 92), 4, 4);
    p.drawRoundedRect(QRectF(w * 0.42, 52, w * 0.16, 22), 4, 4);
    return image;
}
