#pragma once

#include "update/HelpVideoFactory.h"

#include <QObject>

// The entry point of the help video module: makes QVideoWidgetForm windows.
class HelpVideoModule : public QObject, public HelpVideoFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HelpVideoFactory_iid)
    Q_INTERFACES(HelpVideoFactory)
public:
    QDialog* createWindow(const QString& path, QWidget* parent) override;
};
