/*
 * Builds a new QVideoWidgetForm for each request; the caller owns it.
 */
#include "update/HelpVideoModule.h"

#include "update/QVideoWidgetForm.h"

QDialog* HelpVideoModule::createWindow(const QString& path, QWidget* parent) {
    return new QVideoWidgetForm(path, parent);
}
