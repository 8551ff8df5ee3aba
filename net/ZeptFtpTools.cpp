/*
 * Keeps a local directory in step with files on the file server and uploads attachments to it.
 * downLoadFiles fills a queue and processQueue walks it: it queries each path's time stamp and
 * address and skips files whose local modification time matches. At the first file that needs
 * fetching it hands that file to DownloadControl and returns. The control's finished signal
 * re-enters through downLoadFileList, which drops the head and continues. m_syncing guards the
 * whole walk, and stop or finishSynchronisation clears it.
 */
#include "net/ZeptFtpTools.h"

#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "net/BlockingHttp.h"
#include "net/CurlTransfer.h"
#include "net/DownloadControl.h"
#include "net/JsonReply.h"
#include "net/SafeFileName.h"
#include "net/UrlQueryValue.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

#include <json/json.h>

namespace {
QString fileServerBase() {
    // The key is read from the server-selection flag at the moment of the call.
    return DeployConfig::instance().baseAddress(DataManager::instance()->useSecondaryServer
                                                    ? QStringLiteral("files/secondary")
                                                    : QStringLiteral("files/primary"));
}
} // namespace

ZeptFtpTools* ZeptFtpTools::instance() {
    static ZeptFtpTools* tools = new ZeptFtpTools; // lives until the process ends
    return tools;
}

ZeptFtpTools::ZeptFtpTools(QObject* parent) : QObject(parent), m_control(new DownloadControl(this)) {
    const QString base = fileServerBase();
    m_fileInfoBase = base + QStringLiteral("index.php?g=App&m=Diyapp&a=kvfiledown&filepath=");
    // A completed download advances the queue, and a failed one stops it.
    connect(m_control, &DownloadControl::FileDownloadFinished, this, &ZeptFtpTools::downLoadFileList);
    connect(m_control, &DownloadControl::FileDownloadFailed, this, &ZeptFtpTools::onDownloadFailed);
    // DownloadFinished(0) is also emitted whenever DataManager loads its catalogues, independently
    // of any synchronisation.
    connect(DataManager::instance(), &DataManager::cataloguesLoaded, this, [this] { emit DownloadFinished(0); });
}

void ZeptFtpTools::downLoadFiles(const QString& localDirectory, const QStringList& serverPaths) {
    if (serverPaths.isEmpty())
        return;
    // The file-information query and the HEAD request run local event
    // loops; a second synchronisation started from one of them would
    // interleave with this one.
    if (m_syncing || m_control->isRunning()) {
        qWarning() << "downLoadFiles: a synchronisation is already running";
        return;
    }
    // Set before the first request, so a nested call arriving from a local event loop is refused.
    m_syncing = true;
    m_queue.clear();
    m_localDirectory = localDirectory;
    for (QString path : serverPaths)
        m_queue << path.remove(QStringLiteral("/home/tolvane/"));
    processQueue();
}

void ZeptFtpTools::stop(const QString& why) {
    qWarning().noquote() << why;
    // The queue is left as it was; its head is the path that stopped, until the next downLoadFiles
    // clears it.
    m_syncing = false;
}

void ZeptFtpTools::finishSynchronisation() {
    m_syncing = false;
    emit DownloadFinished(0);
}

void ZeptFtpTools::processQueue() {
    // Current files are skipped in this loop; a download continues it from
    // FileDownloadFinished.
    while (!m_queue.isEmpty()) {
        const QString serverPath = m_queue.first();
        const QString name = SafeFileName::lastSegment(serverPath);
        const QString localPath = SafeFileName::join(m_localDirectory, name);
        qDebug().noquote() << "downLoadFiles path:" << localPath << name << m_localDirectory;
        if (localPath.isEmpty()) {
            stop(QStringLiteral("downLoadFiles stopped: unusable file name in ") + serverPath);
            return;
        }
        qDebug().noquote() << "downLoadFiles con : " << name;
        const QStringList info = queryFileInformation(serverPath);
        // After a time-out the list is empty, so the stamp is empty and the file is never taken as
        // current.
        const QString stamp = info.value(0);
        const QFileInfo local(localPath);
        // The local modification time, formatted like the server stamp, must equal it exactly; any
        // difference causes a download.
        if (local.exists() && !stamp.isEmpty() &&
            local.lastModified().toString(QLatin1String(DownloadControl::TimeStampFormat)) == stamp) {
            if (m_queue.size() == 1) {
                finishSynchronisation();
                return;
            }
            m_queue.removeFirst();
            continue;
        }
        const QString url = info.value(2);
        // Reached with an empty list when the query failed or timed out.
        if (info.isEmpty() || url.isEmpty()) {
            stop(QStringLiteral("downLoadFiles stopped: no file information for ") + serverPath);
            return;
        }
        // The server stamp is handed to the control before the download is started.
        m_control->setServerTimeStamp(stamp);
        if (!m_control->StartFileDownload(url, 1, m_localDirectory))
            stop(QStringLiteral("downLoadFiles stopped: download did not start for ") + serverPath);
        return;
    }
    // Reached only if the queue runs empty in the loop; no DownloadFinished is emitted here.
    m_syncing = false;
}

void ZeptFtpTools::downLoadFileList() {
    // The finished download was the last queued path.
    if (m_queue.size() <= 1) {
        m_queue.clear();
        finishSynchronisation();
        return;
    }
    m_queue.removeFirst();
    processQueue();
}

void ZeptFtpTools::onDownloadFailed() {
    stop(QStringLiteral("downLoadFiles stopped: download failed for ") + m_queue.value(0));
}

QStringList ZeptFtpTools::queryFileInformation(const QString& serverPath) {
    // The whole path is percent-encoded, "/" included, so it travels as one parameter value.
    const QUrl url(m_fileInfoBase + UrlQueryValue::encode(serverPath));
    const BlockingHttp::Result r = BlockingHttp::get(url, FileInfoTimeoutMs);
    if (r.timedOut) {
        qDebug().noquote() << "file information timed out:" << serverPath;
        return QStringList();
    }
    return parseFileInformation(QString::fromUtf8(r.body));
}

QStringList ZeptFtpTools::parseFileInformation(const QString& body) {
    QString text = body;
    // Everything from the "msg" field onward is cut off before the markup is stripped.
    const int msg = text.indexOf(QLatin1String(",\"msg"));
    if (msg >= 0)
        text.truncate(msg);
    for (const char* drop : {"{", "}", "[", "]", "/"})
        text.remove(QLatin1String(drop));
    // The reply escapes its slashes ("\/"): with "/" gone, each "\" is one.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text.remove(QLatin1Char('"'));
    // "true" may stand anywhere in the remaining text; without it the reply counts as failed.
    if (!text.contains(QLatin1String("true")))
        return QStringList();
    QStringList fields = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i < fields.size() && i < 3; ++i)
        out << fields.at(i).mid(fields.at(i).indexOf(QLatin1Char(':')) + 1);
    return out;
}

QString ZeptFtpTools::extensionOf(const QString& filePath) {
    // Only the file name is examined, so "dir.x/file" gives an empty extension and "a.tar.gz"
    // gives "gz".
    const QString name = QFileInfo(filePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString ZeptFtpTools::uploadFile(const QString& ext, const QString& uploadPath, const QString& filePath) {
    const QString token = DeployConfig::instance().value(QStringLiteral("upload/token"));
    if (token.isEmpty())
        qWarning() << "uploadFile: upload/token is not configured";
    const QString url =
        fileServerBase() +
        QStringLiteral("index.php?g=App&m=Diyapp&a=kvfileupload&userid=1&ext=%1&uploadpath=%2/&filecontent=%3")
            .arg(UrlQueryValue::encode(ext), UrlQueryValue::encode(uploadPath), UrlQueryValue::encode(token));
    const CurlTransfer::Result r = CurlTransfer::uploadFile(url, filePath);
    if (!r.ok)
        qDebug().noquote() << "curl_easy_perform() failed: " << r.errorText;
    // The token is masked by its place in the query, whatever its encoding.
    QString logUrl = url;
    logUrl.replace(QRegularExpression(QStringLiteral("([?&]filecontent=)[^&]*")), QStringLiteral("\\1***"));
    qDebug().noquote() << "curl: " << DeployConfig::instance().redact(logUrl) << "status" << r.status << "sent"
                       << static_cast<qint64>(r.uploadedBytes) << "bytes in" << r.totalSeconds << "s";

    QString stored;
    Json::Value root;
    // Only a string filepath in an object reply counts; anything else returns empty.
    if (JsonReply::parse(r.body, &root) && root.isObject() && root["filepath"].isString())
        stored = QString::fromStdString(root["filepath"].asString());
    qDebug().noquote() << " parse:  filepath:" << stored;
    return stored;
}

QString ZeptFtpTools::uploadAttachments(const QStringList& files, const QString& subPath) {
    const QString uploadPath = QStringLiteral("6Feedback/attachment/") + subPath;
    QString result;
    for (const QString& file : files)
        result += QStringLiteral("   ") + uploadFile(extensionOf(file), uploadPath, file);
    return result;
}
