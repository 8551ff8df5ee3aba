#pragma once

#include <QtGlobal>

// Resource figures of the running process, for measurements.
class ProcessFigures {
public:
    // Peak resident set size in KiB (VmHWM); -1 when unknown.
    static qint64 peakRssKb();
    // User plus system CPU time of all threads in milliseconds; -1 when unknown.
    static qint64 cpuTimeMs();
    // Shared objects mapped into the process (the program's own file
    // excluded); -1 when unknown.
    static int sharedLibraries();
};
