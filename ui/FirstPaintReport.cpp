#include "ui/FirstPaintReport.h"

#include "platform/ProcessFigures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

FirstPaintReport::FirstPaintReport(QWidget* window, int idleMs) : QObject(window), m_idleMs(idleMs) {
    window->installEventFilter(this);
}

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event) {
    // The window is painted in one go when it is first exposed: the figures
    // are taken when the event loop turns again after that paint.
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, [idleMs = m_idleMs] { reportFigures(idleMs); });
    }
    return false;
}

Q_NEVER_INLINE void FirstPaintReport::reportFigures(int idleMs) {
    const qint64 cpuAtShow = ProcessFigures::cpuTimeMs();
    std::printf("first-window peak-rss-kb=%lld cpu-ms=%lld libraries=%d\n",
                static_cast<long long>(ProcessFigures::peakRssKb()), static_cast<long long>(cpuAtShow),
                ProcessFigures::sharedLibraries());
    std::fflush(stdout);
    QTimer::singleShot(idleMs, [idleMs, cpuAtShow] {
        std::printf("idle wall-ms=%d cpu-ms=%lld\n", idleMs,
                    static_cast<long long>(ProcessFigures::cpuTimeMs() - cpuAtShow));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}
