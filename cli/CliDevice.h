#pragma once

class CliContext;

// Finding and opening the transmitter for a command.
class CliDevice {
public:
    // Opens the first attached transmitter known to the product-ID list (or
    // the default 284E:8E00 when no list is loaded). Reports and returns an
    // exit code other than ExitOk when none can be opened.
    static int open(CliContext& ctx);
    static void close();
};
