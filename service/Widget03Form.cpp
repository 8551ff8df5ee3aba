/*
 * Shows the program version and writes a diagnostics archive chosen by the user. The button
 * handler picks and normalises a path, asks before replacing a file, then calls
 * `writeInBackground`. That call builds the bundle on the calling thread, freezes its identity
 * snapshot, and writes the archive on a worker. `m_writing` and the disabled button keep a second
 * write from starting until the `done` callback, which runs on this widget's thread, reports the
 * path or the error.
 */
#include "service/Widget03Form.h"

#include "app/AppVersion.h"
#include "app/BackgroundCall.h"
#include "data/DataManager.h"
#include "device/USBManager.h"
#include "ui/FileChooser.h"
#include "ui/ShowToopTipsForm.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Widget03Form::Widget03Form(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Widget03Form"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* head = new QLabel(tr("系统版本"), this);
    head->setObjectName(QStringLiteral("pageTitleLabel"));
    layout->addWidget(head);
    layout->addStretch();
    auto* logo = new QLabel(QStringLiteral("KORVEX Assistant"), this);
    logo->setObjectName(QStringLiteral("versionLogoLabel"));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    m_version = new QLabel(tr("当前软件版本：") + AppVersion::text(), this);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_version);
    layout->addSpacing(24);
    m_diagBtn = new QPushButton(tr("导出诊断包"), this);
    m_diagBtn->setObjectName(QStringLiteral("diagBtn"));
    m_diagBtn->setCursor(Qt::PointingHandCursor);
    m_diagBtn->setToolTip(tr("日志、版本、遥控器信息和设置打包成一个文件，供售后分析问题（密码等机密信息已隐去）"));
    layout->addWidget(m_diagBtn, 0, Qt::AlignHCenter);
    m_diagInfo = new QLabel(this);
    m_diagInfo->setObjectName(QStringLiteral("diagInfoLabel"));
    m_diagInfo->setAlignment(Qt::AlignCenter);
    m_diagInfo->setWordWrap(true);
    m_diagInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_diagInfo);
    layout->addStretch();
    connect(m_diagBtn, &QPushButton::clicked, this, &Widget03Form::onDiagnosticsBtn);
}

QString Widget03Form::versionText() const { return m_version->text(); }
QString Widget03Form::diagnosticsText() const { return m_diagInfo->text(); }

// The firmware version is compared with that of a default-constructed `DataStore`. Equal means no
// transmitter has answered yet, and the note then tells apart a closed device from an open one
// that has not answered.
DiagnosticsBundle Widget03Form::interfaceBundle() {
    DiagnosticsBundle bundle;
    const DataManager* dm = DataManager::instance();
    // The identity record holds placeholders until a transmitter has answered.
    bundle.deviceRead = dm->txFirmwareVersion != DataStore().txFirmwareVersion;
    if (!bundle.deviceRead)
        bundle.deviceNote = USBManager::getInstance()->isOpen
                                ? QStringLiteral("a transmitter is attached but has not answered the identity query yet")
                                : QStringLiteral("no transmitter attached");
    return bundle;
}

void Widget03Form::writeInBackground(QObject* context, const QString& path,
                                     const std::function<void(const QString&)>& done) {
    // Whether the identity is known is decided here; reading the logs and
    // records and writing the archive happen on the other thread.
    DiagnosticsBundle bundle = interfaceBundle();
    // The snapshot is taken before the bundle is copied into the worker lambda, so the worker
    // never reads the shared store itself.
    bundle.takeIdentitySnapshot();
    BackgroundCall::run<QString>(
        context,
        [bundle, path] {
            QString error;
            if (!bundle.write(path, &error))
                return error.isEmpty() ? QStringLiteral("?") : error;
            return QString();
        },
        done);
}

// The local time is formatted as `yyyyMMdd-HHmmss`, so names sort by time and differ from one
// second to the next.
QString Widget03Form::suggestedFileName() {
    return QStringLiteral("korvex-diagnostics-%1.tar.gz")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

void Widget03Form::onDiagnosticsBtn() {
    // A click while an archive is being written does nothing.
    if (m_writing)
        return;
    QString path = FileChooser::instance()->saveFileName(
        this, tr("保存诊断包"), QDir::home().filePath(suggestedFileName()), tr("诊断包 (*.tar.gz)"));
    if (path.isEmpty())
        return;
    // The extension is checked without regard to case: "report" becomes "report.tar.gz", while
    // "X.TAR.GZ" is kept as typed.
    if (!path.endsWith(QLatin1String(".tar.gz"), Qt::CaseInsensitive))
        path += QStringLiteral(".tar.gz");
    // If `confirmReplace` returns false, nothing is written and the page keeps its previous text.
    if (!ShowToopTipsForm::confirmReplace(window(), path))
        return;
    m_writing = true;
    m_diagBtn->setEnabled(false);
    m_diagInfo->setText(tr("正在生成诊断包…"));
    // `path` is captured so the message names the file that was written, shown with the platform's
    // separators.
    writeInBackground(this, path, [this, path](const QString& error) {
        m_writing = false;
        m_diagBtn->setEnabled(true);
        if (error.isEmpty())
            m_diagInfo->setText(tr("诊断包已保存到：%1").arg(QDir::toNativeSeparators(path)));
        else
            m_diagInfo->setText(tr("诊断包保存失败：%1").arg(error));
    });
}
