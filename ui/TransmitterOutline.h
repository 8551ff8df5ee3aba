#pragma once

#include <QImage>

// Our own neutral transmitter outline (antenna, body, two sticks and a
// display) for the home page's device button: for a model without a
// downloaded picture and, faded, for "no device". The faded one is also
// compiled in as bare pixels by the artwork build (deviceAbsent.argb32).
class TransmitterOutline {
public:
    static constexpr int Width = 300;
    static constexpr int Height = 150;

    // Drawn on transparent premultiplied pixels, Width x Height.
    static QImage draw(bool present);
};
