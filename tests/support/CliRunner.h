#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// korvex-cli as its users run it: a separate process on a temporary data root.
class CliRunner {
public:
    struct Run {
        int code;
        QByteArray out;
        QByteArray err;
        QString errText() const { return QString::fromUtf8(err); }
    };

    bool isValid() const { return m_root.isValid(); }
    QString root() const { return m_root.path(); }
    QString path(const QString& name) const { return m_root.filePath(name); }

    // Runs `korvex-cli --data-root ROOT args` in env (empty: this process's
    // environment). Code -99: still running after timeoutMs; -98: crashed.
    Run run(const QStringList& args, int timeoutMs,
            const QProcessEnvironment& env = QProcessEnvironment()) const;

    // The same with arguments given as bytes, passed on unchanged whether or
    // not they are text in the system's encoding (they go through a shell).
    Run runBytes(const QList<QByteArray>& args, int timeoutMs,
                 const QProcessEnvironment& env = QProcessEnvironment()) const;

    // Writes a file below the root and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    // The JSON object a file holds (empty when unreadable).
    static QJsonObject readJson(const QString& path);

    // The server directory the data root's catalogues live in (with a trailing slash).
    QString serverDir() const;
    // Creates its File and System folders.
    bool makeServerDir() const;
    // Copies the device catalogue and both product-ID lists of the test data into it.
    bool copyCatalogue() const;

private:
    QTemporaryDir m_root;
};
