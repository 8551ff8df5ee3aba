// One link exchange (send 0x6D, receive once) against the virtual transmitter
// in real time, compared with the mandated pacing: 1 ms before and 10 ms after
// each write, plus 1 ms allowance for the exchange itself.
#include "device/USBManager.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // The round count comes from the first argument and defaults to 500.
    const int rounds = argc > 1 ? atoi(argv[1]) : 500;
    VirtualTransmitter vt;
    // The virtual transmitter is installed as the HID transport before USBManager opens a device,
    // so the open and every exchange below go to it.
    HidTransport::setInstance(&vt);
    USBManager* usb = USBManager::getInstance();
    usb->openDevice(QStringLiteral("284E"), QStringLiteral("8E00"));
    if (!usb->isOpen) {
        fprintf(stderr, "virtual transmitter not opened\n");
        return 1;
    }
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(rounds));
    int answered = 0;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        // replyCmd is cleared each round, so an unanswered round keeps 0 instead of the previous
        // round's 0x6D and is not counted.
        usb->replyCmd = 0;
        usb->setCommand(0x6D);
        usb->writeCommand();
        usb->getCommand();
        ms.push_back(t.nsecsElapsed() / 1e6);
        answered += usb->replyCmd == 0x6D;
    }
    usb->closeDevice();
    HidTransport::setInstance(nullptr);
    // pct reads the sorted times at index p × (n − 1), truncated. With 500 rounds, p95 is index
    // 474 (0.95 × 499 = 474.05).
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    const double target = 11.0 + 1.0;
    const auto pct = [&](double p) { return ms[static_cast<size_t>(p * (ms.size() - 1))]; };
    printf("link exchange, %d rounds, %d answered\n", rounds, answered);
    printf("  mean %.3f ms  min %.3f  median %.3f  p95 %.3f  p99 %.3f  max %.3f\n", sum / ms.size(),
           ms.front(), pct(0.5), pct(0.95), pct(0.99), ms.back());
    printf("  target: mandated pacing 11 ms + 1 ms = %.1f ms -> median %s, p95 %s\n", target,
           pct(0.5) <= target ? "met" : "MISSED", pct(0.95) <= target ? "met" : "MISSED");
    // Only unanswered rounds fail the run; a missed timing target does not change the exit status.
    return answered == rounds ? 0 : 1;
}
