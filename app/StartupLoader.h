#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// What the start-up form does between the login and the main window, without
// any widget: the background login of a remembered user, the catalogue files
// the server reported as changed, the pictures, loading every catalogue, the
// version check and the product models. The form shows it; tests drive it.
//
// Every request has its own time-out (requestTimeoutMs, 20 s); a request that
// fails or times out counts as done, so the run always ends with finished().
// A catalogue file is taken only when its bytes have the MD5 the server
// reported: it replaces the old file through a temporary file, otherwise the
// old file stays and the mismatch is logged.
class StartupLoader : public QObject {
    Q_OBJECT
public:
    enum Outcome {
        Ready,       // catalogues loaded, product models known: open the main window
        NewVersion,  // the catalogue announces a newer program (softwareNum/softwarePath)
        Unreachable, // offline, or no product model list: retry, offline mode or quit
    };
    Q_ENUM(Outcome)

    static constexpr int DefaultRequestTimeoutMs = 20000;
    // A catalogue file or picture larger than this is refused.
    static constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;

    explicit StartupLoader(QObject* parent = nullptr);
    ~StartupLoader() override;

    void setRequestTimeout(int ms) { m_timeoutMs = ms; }
    int requestTimeout() const { return m_timeoutMs; }

    // `user` not empty: log the remembered user in first (in the background).
    // Empty: the login dialog has just logged in.
    void start(const QString& user);
    bool isRunning() const { return m_running; }

    // Figures of the last run.
    struct Figures {
        int loginRequests = 0;    // background login (with its model list request)
        int catalogueRequests = 0;
        int pictureRequests = 0;
        int modelListRequests = 0;
        QStringList replaced;    // catalogue files taken
        QStringList md5Rejected; // catalogue files whose bytes did not match
        QStringList failed;      // requests that failed or timed out (URLs)
        qint64 elapsedMs = 0;
    };
    Figures figures() const { return m_figures; }

signals:
    // Short state text for the form ("正在连接服务器..." and the like is the form's own).
    void stepChanged(const QString& step);
    void finished(StartupLoader::Outcome outcome);

private:
    enum Kind { Catalogue, Picture };
    struct Pending {
        Kind kind = Catalogue;
        QString localPath;
        QString md5; // catalogues: the server's MD5
        QString url;
        QTimer* timer = nullptr;
    };

    void downloadCatalogues();
    void downloadPictures();
    void loadCatalogues();
    void checkProductModels();
    void get(Kind kind, const QString& url, const QString& localPath, const QString& md5);
    void onFinished(QNetworkReply* reply);
    void onCatalogueBody(const Pending& p, const QByteArray& body);
    void onPictureBody(const Pending& p, const QByteArray& body);
    void stepDone(Kind kind);
    void finish(Outcome outcome);

    QNetworkAccessManager* m_manager = nullptr;
    QHash<QNetworkReply*, Pending> m_pending;
    int m_timeoutMs = DefaultRequestTimeoutMs;
    bool m_running = false;
    bool m_loggedInThisRun = false;
    int m_generation = 0;
    Figures m_figures;
    QElapsedTimer m_clock;
};
