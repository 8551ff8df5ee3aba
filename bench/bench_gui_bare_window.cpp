// The yardstick of the interface measurements: the widget toolkit showing
// one empty 1016 x 626 window, reporting like `korvex-assistant --measure-ms`.
#include "platform/ProcessFigures.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int idleMs = argc > 2 && qstrcmp(argv[1], "--measure-ms") == 0 ? QByteArray(argv[2]).toInt() : 0;
    QWidget w;
    w.resize(1016, 626);
    w.show();
    QTimer::singleShot(0, [idleMs] {
        const qint64 cpuAtShow = ProcessFigures::cpuTimeMs();
        std::printf("first-window peak-rss-kb=%lld cpu-ms=%lld\n", static_cast<long long>(ProcessFigures::peakRssKb()),
                    static_cast<long long>(cpuAtShow));
        std::fflush(stdout);
        QTimer::singleShot(idleMs, [idleMs, cpuAtShow] {
            std::printf("idle wall-ms=%d cpu-ms=%lld\n", idleMs,
                        static_cast<long long>(ProcessFigures::cpuTimeMs() - cpuAtShow));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    return app.exec();
}
