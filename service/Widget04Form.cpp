/*
 * Builds the contact page from the catalogue data held by `DataManager`: plain-text labels plus
 * two rows of picture buttons, one for code pictures and one for photos. `refresh` runs at
 * construction and on every show, and it deletes the old buttons before creating new ones. Each
 * button stores its index in the source list as the property "name". A click goes through
 * `openLink`, which reads that index from `sender()` and opens the entry's link only when
 * `isOpenableLink` accepts it.
 */
#include "service/Widget04Form.h"

#include "data/DataManager.h"
#include "net/SafeFileName.h"
#include "ui/ProcessLauncher.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

Widget04Form::Widget04Form(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Widget04Form"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pageTitleLabel"));
    layout->addWidget(m_title);
    m_content = new QLabel(this);
    m_content->setObjectName(QStringLiteral("contentLabel"));
    m_content->setWordWrap(true);
    layout->addWidget(m_content);
    auto* columns = new QHBoxLayout;
    m_left = new QLabel(this);
    m_left->setObjectName(QStringLiteral("leftLabel"));
    m_right = new QLabel(this);
    m_right->setObjectName(QStringLiteral("rightLabel"));
    for (QLabel* l : {m_left, m_right}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Catalogue texts are shown as they are, never as markup.
        l->setTextFormat(Qt::PlainText);
        columns->addWidget(l, 1);
    }
    m_title->setTextFormat(Qt::PlainText);
    m_content->setTextFormat(Qt::PlainText);
    layout->addLayout(columns);
    m_codeRow = new QWidget(this);
    m_codeRow->setObjectName(QStringLiteral("codeRow"));
    // The row widgets get their layouts here, and `refresh` later reaches them only through
    // `layout()`.
    new QHBoxLayout(m_codeRow);
    layout->addWidget(m_codeRow);
    m_photoRow = new QWidget(this);
    m_photoRow->setObjectName(QStringLiteral("photoRow"));
    new QHBoxLayout(m_photoRow);
    layout->addWidget(m_photoRow);
    layout->addStretch();
    refresh();
}

bool Widget04Form::isOpenableLink(const QString& link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QPushButton* Widget04Form::pictureButton(const PictureEntry& entry, int index, int size) {
    auto* b = new QPushButton;
    b->setObjectName(QStringLiteral("pictureButton"));
    // The property holds the list index, not the entry's name; `openLink` uses it to find the
    // entry again.
    b->setProperty("name", index);
    b->setFlat(true);
    b->setToolTip(entry.name);
    // The image path is built by `SafeFileName::join` under the system directory. If the image
    // cannot be loaded, the button shows the entry's name instead.
    const QString path = SafeFileName::join(DataManager::instance()->systemDirectory, entry.file);
    const QPixmap pixmap(path);
    if (!pixmap.isNull()) {
        b->setIcon(QIcon(pixmap));
        b->setIconSize(QSize(size, size));
    } else {
        b->setText(entry.name);
    }
    // Each button gets 16 pixels of padding around the icon, so a 96-pixel code picture makes a
    // 112-pixel button.
    b->setFixedSize(size + 16, size + 16);
    // Only entries with an acceptable link get the hand cursor. Other buttons can still be
    // clicked, but `openLink` refuses them.
    if (isOpenableLink(entry.http))
        b->setCursor(Qt::PointingHandCursor);
    return b;
}

void Widget04Form::refresh() {
    DataManager* dm = DataManager::instance();
    m_title->setText(dm->contactTitle);
    m_content->setText(dm->contactContent);
    m_left->setText(dm->contactLeft.join(QLatin1Char('\n')));
    m_right->setText(dm->contactRight.join(QLatin1Char('\n')));
    // Old buttons are deleted before the lists are cleared, so repeated refreshes leave no stale
    // buttons in the rows.
    qDeleteAll(m_codes);
    qDeleteAll(m_photos);
    m_codes.clear();
    m_photos.clear();
    for (int i = 0; i < dm->contactCodes.size(); ++i) {
        const PictureEntry& e = dm->contactCodes.at(i);
        // Entries with neither a file nor a name are skipped, but `i` still counts them, so the
        // stored index always matches the entry's position in the data list.
        if (e.file.isEmpty() && e.name.isEmpty())
            continue;
        QPushButton* b = pictureButton(e, i, 96);
        m_codeRow->layout()->addWidget(b);
        connect(b, &QPushButton::clicked, this, &Widget04Form::onDealBtnFun);
        m_codes << b;
    }
    for (int i = 0; i < dm->contactPhotos.size(); ++i) {
        const PictureEntry& e = dm->contactPhotos.at(i);
        if (e.file.isEmpty() && e.name.isEmpty())
            continue;
        QPushButton* b = pictureButton(e, i, 120);
        m_photoRow->layout()->addWidget(b);
        connect(b, &QPushButton::clicked, this, &Widget04Form::onDealBtnFun01);
        m_photos << b;
    }
}

// Refreshing on each show picks up catalogue changes made while the page was hidden.
void Widget04Form::showEvent(QShowEvent* event) {
    refresh();
    QWidget::showEvent(event);
}

void Widget04Form::openLink(const QList<PictureEntry>& entries) {
    // The slot uses `sender()` to find the clicked button. Without a sender, or when the property
    // is not a number, the index check fails and nothing happens.
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int index = name.toInt(&ok);
    // The index is checked against the list as it is now, because the data can change after the
    // buttons were made.
    if (!ok || index < 0 || index >= entries.size())
        return;
    const QString link = entries.at(index).http.trimmed();
    if (!isOpenableLink(link)) {
        // Never a command line: only web addresses reach the desktop handler.
        qWarning().noquote() << "contact link refused:" << link;
        return;
    }
    ProcessLauncher::instance()->openUrl(QUrl(link, QUrl::StrictMode));
}

void Widget04Form::onDealBtnFun() { openLink(DataManager::instance()->contactCodes); }

void Widget04Form::onDealBtnFun01() { openLink(DataManager::instance()->contactPhotos); }
