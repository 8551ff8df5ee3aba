#pragma once

#include <QString>

class QDialog;
class QWidget;

// Opens the help video window from its module (korvex_helpvideo), which is
// loaded on the first call and stays loaded. The module is looked for beside
// the program, in the program's library folder and in the application's
// library paths.
class HelpVideoWindow {
public:
    // A new video window for `path` with `parent`, or null (the reason in
    // *error, also logged) when the module cannot be loaded.
    static QDialog* create(const QString& path, QWidget* parent, QString* error = nullptr);
    // The module's file name on this platform.
    static QString moduleFileName();
};
