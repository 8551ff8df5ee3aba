#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Renders every window and page of the interface into PNG files, once per
// language, so that a look can be checked without clicking through it.
// Files go to DIR/<zh|en>/<name>.png.
class ScreenshotRenderer {
public:
    explicit ScreenshotRenderer(const QString& directory) : m_directory(directory) {}

    // Both languages; false when a file could not be written.
    bool renderAll();
    // One language (installs or removes the English translation).
    bool render(bool english);

    QStringList written() const { return m_written; }
    QString errorText() const { return m_error; }

private:
    bool save(QWidget* widget, const QString& language, const QString& name);

    QString m_directory;
    QStringList m_written;
    QString m_error;
};
