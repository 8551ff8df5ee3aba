/*
 * Runs the start-up steps as a chain of callbacks. start can log in through a background call;
 * downloadCatalogues and downloadPictures issue requests through get; each reply lands in
 * onFinished, which hands the body on and calls stepDone. stepDone moves on only when no request
 * of that kind is left in m_pending, so catalogues finish before pictures start, and pictures
 * finish before loadCatalogues. loadCatalogues either stops at NewVersion or goes on to
 * checkProductModels, and finish reports the outcome. m_generation tags each run so that
 * background results from an earlier run are ignored.
 */
#include "app/StartupLoader.h"

#include "app/AppVersion.h"
#include "app/BackgroundCall.h"
#include "data/ContentCatalogues.h"
#include "data/DataManager.h"
#include "data/ProductIdLists.h"
#include "net/WebService.h"
#include "platform/Platform.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {
bool isWebUrl(const QString& text) {
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Replaces the file only once the whole body is on disk.
bool writeWhole(const QString& path, const QByteArray& body) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write is cancelled, so the existing file is left untouched.
    if (file.write(body) != body.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
} // namespace

StartupLoader::StartupLoader(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {
    connect(m_manager, &QNetworkAccessManager::finished, this, &StartupLoader::onFinished);
}

StartupLoader::~StartupLoader() {
    // Replies still running are aborted without reaching onFinished.
    disconnect(m_manager, nullptr, this, nullptr);
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        it.key()->abort();
}

void StartupLoader::start(const QString& user) {
    // A second start while a run is in progress is ignored.
    if (m_running)
        return;
    m_running = true;
    m_loggedInThisRun = false;
    // Background callbacks compare the generation they captured with this value and drop their
    // result when a newer run has started.
    ++m_generation;
    m_figures = Figures();
    m_clock.start();
    if (user.isEmpty()) {
        // The login dialog has stored the files to update; carry on from the event loop.
        m_loggedInThisRun = true;
        QTimer::singleShot(0, this, &StartupLoader::downloadCatalogues);
        return;
    }
    emit stepChanged(QStringLiteral("login"));
    const int generation = m_generation;
    // Two requests are counted: the login and the model list it asks for, as the Figures field
    // describes.
    m_figures.loginRequests = 2;
    BackgroundCall::run<bool>(
        this, [user] { return WebService::login(user, QString(), 0); },
        [this, generation](bool) {
            if (generation != m_generation)
                return;
            // The run counts as logged in only when the login left a user id in the data manager;
            // checkProductModels relies on this.
            m_loggedInThisRun = !DataManager::instance()->userId.isEmpty();
            downloadCatalogues();
        });
}

void StartupLoader::get(Kind kind, const QString& url, const QString& localPath, const QString& md5) {
    // A refused address never enters m_pending, so it does not hold up stepDone.
    if (!isWebUrl(url)) {
        qWarning().noquote() << "start-up download refused (not an http or https address):" << url;
        m_figures.failed << url;
        return;
    }
    QNetworkRequest request{QUrl(url)};
    QNetworkReply* reply = m_manager->get(request);
    if (kind == Catalogue)
        ++m_figures.catalogueRequests;
    else
        ++m_figures.pictureRequests;
    Pending p;
    p.kind = kind;
    p.localPath = localPath;
    p.md5 = md5;
    p.url = url;
    // The timer is parented to the reply, so it is deleted along with it.
    p.timer = new QTimer(reply);
    p.timer->setSingleShot(true);
    p.timer->setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    // An abort ends the reply with an error, so onFinished still runs and counts it as failed; a
    // stuck request cannot stall its step.
    connect(p.timer, &QTimer::timeout, reply, [reply, url] {
        qDebug().noquote() << "start-up download timed out:" << url;
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // MaxFileBytes is 32 MiB (33554432 bytes); the download is cut as soon as more than that
        // has arrived.
        if (received > MaxFileBytes)
            reply->abort();
    });
    p.timer->start(m_timeoutMs);
    m_pending.insert(reply, p);
}

void StartupLoader::downloadCatalogues() {
    DataManager* dm = DataManager::instance();
    const QList<UpdatableFile> files = dm->updatableFiles;
    qDebug() << "downloadConfigFile tid " << QThread::currentThreadId();
    qDebug() << "downloadlist.size " << files.size();
    emit stepChanged(QStringLiteral("catalogues"));
    // A file the server lists twice is fetched once.
    QSet<QString> seen;
    for (const UpdatableFile& f : files) {
        if (seen.contains(f.localPath))
            continue;
        seen.insert(f.localPath);
        qDebug().noquote() << "downloaditem url >>>>>>>>>>>>>>" << f.url;
        get(Catalogue, f.url, f.localPath, f.md5);
    }
    // Called after the loop, so a list with nothing fetchable (empty, or all refused) moves
    // straight on to the pictures.
    stepDone(Catalogue);
}

void StartupLoader::downloadPictures() {
    emit stepChanged(QStringLiteral("pictures"));
    const DownloadItemList items = ContentCatalogues::slideShowDownloads();
    QSet<QString> seen;
    for (const DownloadItem& item : items) {
        // Items without a path are skipped, and a path listed twice is requested once.
        if (item.savePath.isEmpty() || seen.contains(item.savePath))
            continue;
        seen.insert(item.savePath);
        // Pictures keep their names for good; the product-ID lists change.
        if (QFileInfo::exists(item.savePath) && !item.savePath.endsWith(QLatin1String(".csv")))
            continue;
        get(Picture, item.url, item.savePath, QString());
    }
    stepDone(Picture);
}

void StartupLoader::onFinished(QNetworkReply* reply) {
    const auto it = m_pending.find(reply);
    // A reply that is not in m_pending is only scheduled for deletion.
    if (it == m_pending.end()) {
        reply->deleteLater();
        return;
    }
    // The entry is copied out and erased before stepDone, so this reply no longer counts as
    // pending there.
    const Pending p = it.value();
    m_pending.erase(it);
    p.timer->stop();
    const bool ok = reply->error() == QNetworkReply::NoError;
    // The body is read only on success; a failed reply adds just its URL to the failed list.
    const QByteArray body = ok ? reply->readAll() : QByteArray();
    if (!ok) {
        m_figures.failed << p.url;
        qDebug().noquote() << p.localPath << " downloads failed. " << reply->errorString() << p.url;
    } else if (body.size() > MaxFileBytes) {
        m_figures.failed << p.url;
        qDebug().noquote() << p.localPath << " downloads failed. too large" << p.url;
    } else if (p.kind == Catalogue) {
        onCatalogueBody(p, body);
    } else {
        onPictureBody(p, body);
    }
    reply->deleteLater();
    // Every finished reply advances its step, whatever the outcome, and this is what guarantees
    // the run ends.
    stepDone(p.kind);
}

void StartupLoader::onCatalogueBody(const Pending& p, const QByteArray& body) {
    // The comparison ignores case, so a server MD5 in upper-case hex matches the lower-case hex
    // computed here. An empty server value never matches the 32 hex characters.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
    if (md5.compare(p.md5, Qt::CaseInsensitive) != 0) {
        // The old file stays: a broken or tampered download must not replace it.
        m_figures.md5Rejected << p.localPath;
        qDebug().noquote() << p.localPath << " downloads finished. md5 checksum Failed newfilemd5 " << md5
                           << " servermd5 " << p.md5;
        return;
    }
    if (!writeWhole(p.localPath, body)) {
        m_figures.failed << p.url;
        qDebug().noquote() << p.localPath << " downloads failed. cannot write";
        return;
    }
    m_figures.replaced << p.localPath;
    qDebug().noquote() << p.localPath << " downloads finished, md5 checksum Success";
}

void StartupLoader::onPictureBody(const Pending& p, const QByteArray& body) {
    if (!writeWhole(p.localPath, body)) {
        m_figures.failed << p.url;
        qDebug().noquote() << p.localPath << " downloads failed. cannot write";
        return;
    }
    qDebug().noquote() << p.localPath << " slideshow download finished";
}

void StartupLoader::stepDone(Kind kind) {
    // Any remaining request of the same kind means this step is not finished yet.
    for (const Pending& p : qAsConst(m_pending))
        if (p.kind == kind)
            return;
    if (kind == Catalogue) {
        qDebug() << " All config file downloads finished.";
        downloadPictures();
    } else {
        qDebug() << " All slideshow images downloads finished.";
        loadCatalogues();
    }
}

void StartupLoader::loadCatalogues() {
    emit stepChanged(QStringLiteral("load"));
    DataManager* dm = DataManager::instance();
    ContentCatalogues::loadCatalogues(false, dm);
    ProductIdLists::loadReceiverIdList(dm);
    ProductIdLists::loadTransmitterIdList(dm);
    // A newer version ends the run here, before the product models are checked.
    if (AppVersion::isNewer(dm->softwareNum)) {
        qDebug().noquote() << "newer program version" << dm->softwareNum << "than" << AppVersion::text();
        finish(NewVersion);
        return;
    }
    checkProductModels();
}

void StartupLoader::checkProductModels() {
    if (!Platform::isOnline()) {
        finish(Unreachable);
        return;
    }
    // The login of this run has just asked for them.
    if (m_loggedInThisRun && !DataManager::instance()->productModels.isEmpty()) {
        finish(Ready);
        return;
    }
    emit stepChanged(QStringLiteral("models"));
    m_figures.modelListRequests = 1;
    const int generation = m_generation;
    BackgroundCall::run<bool>(
        this, [] { return WebService::requestProductModelList(); },
        [this, generation](bool ok) {
            // A late result from a superseded run must not finish the current one.
            if (generation == m_generation)
                finish(ok ? Ready : Unreachable);
        });
}

void StartupLoader::finish(Outcome outcome) {
    // m_running is cleared before finished is emitted, so a slot may call start again at once.
    m_running = false;
    m_figures.elapsedMs = m_clock.elapsed();
    qDebug() << "start-up finished:" << outcome << "in" << m_figures.elapsedMs << "ms";
    emit finished(outcome);
}
