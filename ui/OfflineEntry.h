#pragma once

class QWidget;

// Offline mode: the program runs on the catalogue files already on disk,
// without an account.
class OfflineEntry {
public:
    // Reads every local catalogue and both product-ID lists (replacing what
    // an earlier load read) and marks the store as offline.
    static void loadLocalCatalogues();
    // The offline window: the main window on the local catalogues, run
    // modally over `parent` until it is closed.
    static void runWindow(QWidget* parent, bool english);
};
