#pragma once

#include <QObject>

class QWidget;

// "--measure-ms N": once the window has painted for the first time, prints
// the peak memory, CPU time and libraries so far, stays idle for N ms,
// prints the CPU time spent idle and ends the event loop. The program and
// the bare yardstick windows report through the same code.
class FirstPaintReport : public QObject {
public:
    FirstPaintReport(QWidget* window, int idleMs);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A function of its own: the start-up benchmark counts instructions up
    // to its start.
    static void reportFigures(int idleMs);

private:
    int m_idleMs;
};
