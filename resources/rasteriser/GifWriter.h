#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>

// Writes an endlessly looping animated GIF from equally sized opaque frames.
// One global palette of at most 256 colours is built from the most frequent
// colours of all frames; other colours map to their nearest palette entry.
class GifWriter
{
public:
    // delayCs: time each frame is shown, in hundredths of a second.
    static bool write(const QString &path, const QList<QImage> &frames, int delayCs,
                      QString *error);

    // The encoded file, exposed for tests of the encoder itself.
    static QByteArray encode(const QList<QImage> &frames, int delayCs);

private:
    static QVector<QRgb> buildPalette(const QList<QImage> &frames);
    static QByteArray indexFrame(const QImage &frame, const QVector<QRgb> &palette);
    static QByteArray compress(const QByteArray &indices, int minCodeSize);
};
