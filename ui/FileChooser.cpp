/*
 * Routes the pages' file dialogs through one FileChooser. instance() returns the installed chooser
 * when one is set, or else a built-in one that shows the Qt dialogs.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>

namespace {
// Null means no chooser is installed.
FileChooser* g_installed = nullptr;
}

FileChooser::~FileChooser() = default;

FileChooser* FileChooser::instance() {
    // Created on first use and kept until the program ends.
    static FileChooser real;
    return g_installed ? g_installed : &real;
}

void FileChooser::setInstance(FileChooser* chooser) { g_installed = chooser; }

QString FileChooser::saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                  const QString& filter) {
    // The page asks before replacing, also for the name it completes itself.
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString FileChooser::openFileName(QWidget* parent, const QString& caption, const QString& directory,
                                  const QString& filter) {
    // Returns an empty string when the dialog is cancelled.
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}
