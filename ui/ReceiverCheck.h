#pragma once

class QWidget;

// The check before a model transfer that no powered receiver is linked: at
// most 500 ms of state requests (0x6D). A powered receiver is reported in the
// tip dialog; a transmitter that does not answer is only logged.
class ReceiverCheck {
public:
    static constexpr int WindowMs = 500;
    // How long a page waits for a worker still on the link (the identity
    // query after an arrival) before it asks itself.
    static constexpr int BusyWaitMs = 5000;

    // False when a receiver is switched on (the user has been told).
    static bool run(QWidget* parent);
    // Waits until no worker holds the link; false when one still does.
    static bool waitForLink();
};
