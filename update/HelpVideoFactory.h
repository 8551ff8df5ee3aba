#pragma once

#include <QtPlugin>

class QDialog;
class QString;
class QWidget;

// What the help video module offers: the video window for one local file.
// The module carries the media libraries, so the program loads them only
// when a help video is first shown (HelpVideoWindow).
class HelpVideoFactory {
public:
    virtual ~HelpVideoFactory() = default;
    // A new window playing `path`, owned by the caller (and by `parent`).
    virtual QDialog* createWindow(const QString& path, QWidget* parent) = 0;
};

#define HelpVideoFactory_iid "com.korvex.Assistant.HelpVideoFactory/1"
Q_DECLARE_INTERFACE(HelpVideoFactory, HelpVideoFactory_iid)
