#pragma once

#include <QString>

class QWidget;

// The file dialogs of the pages. Tests install their own chooser and answer
// without a dialog.
class FileChooser {
public:
    virtual ~FileChooser();

    // The installed chooser, or the one that shows the dialogs.
    static FileChooser* instance();
    // nullptr puts the real one back.
    static void setInstance(FileChooser* chooser);

    // A path to write; empty when cancelled. The caller adds the extension
    // and asks before replacing a file.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter);
    // An existing file to read; empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter);
};
