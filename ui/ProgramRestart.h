#pragma once

// Starting this program anew (log out): the single-instance guard is let go
// first, so that the new process does not take itself for a second start;
// when the new process cannot be started this one takes the guard back.
class ProgramRestart {
public:
    // True when the new process was started (the caller then quits).
    static bool restart();
};
