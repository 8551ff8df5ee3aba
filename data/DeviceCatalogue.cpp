/*
 * Builds the firmware catalogue from OnlineDevice.ini in the data manager's file directory. Each
 * Direct<i> group becomes a transmitter entry and each indirect<i> group a receiver entry, each
 * entry holding parallel per-release lists that IniCatalogue reads. The catalogue file also names
 * the pictures to fetch. The select and take functions only search the entries already appended to
 * the data manager, so loadDeviceCatalogue must run before them. They copy the matching release's
 * texts and image paths into the data manager's fields.
 */
#include "data/DeviceCatalogue.h"

#include "data/DataManager.h"
#include "data/IniCatalogue.h"
#include "net/SafeFileName.h"

#include <QDebug>

namespace {
// Pairs a key suffix with the list its values go to; the pointer targets a field of the entry
// being filled and is used only during the readReleases call.
struct ReleaseField {
    const char* key;
    QStringList* list;
};

// Appends group/<key><j> for every release j to each field's list, in the
// given key order; absent keys give empty texts so the lists stay parallel.
void readReleases(const IniCatalogue& ini, const QString& group, std::initializer_list<ReleaseField> fields) {
    // The prefixes are full keys such as "Direct3/tips", so count() checks which indexes the file
    // really holds after each one, e.g. 1 and 2 for Direct3/tips1 and Direct3/tips2.
    QStringList prefixes;
    for (const ReleaseField& f : fields)
        prefixes << group + QLatin1Char('/') + QLatin1String(f.key);
    // One count governs every field, so a release missing one key still gets an empty text in that
    // list and index j lines up across all lists.
    const int releases = ini.count(group + QStringLiteral("/num"), prefixes);
    for (int j = 1; j <= releases; ++j) {
        const QString n = QString::number(j);
        for (const ReleaseField& f : fields)
            *f.list << ini.text(group + QLatin1Char('/') + QLatin1String(f.key) + n);
    }
}

// Without a match the page shows no release texts; the chosen images stay.
void clearPresented(DataManager* dm) {
    dm->presentedDown.clear();
    dm->presentedHelp.clear();
    dm->presentedTips.clear();
}
} // namespace

QString DeviceCatalogue::cataloguePath(DataManager* dm) {
    return dm->fileDirectory + QStringLiteral("/OnlineDevice.ini");
}

void DeviceCatalogue::loadDeviceCatalogue(DataManager* dm) { loadDeviceCatalogue(dm, cataloguePath(dm)); }

// Entries are appended, never replaced; a second load adds the same devices again.
void DeviceCatalogue::loadDeviceCatalogue(DataManager* dm, const QString& path) {
    IniCatalogue ini(path);
    dm->settingDirectPicture = ini.text(QStringLiteral("SettingFile/Direct"));
    dm->settingIndirectPicture = ini.text(QStringLiteral("SettingFile/indirect"));

    // The "Direct" prefix covers keys such as "Direct4/name", so groups the file really holds cost
    // nothing from the catalogue's allowance.
    const int directCount = ini.count(QStringLiteral("Direct/num"), {QStringLiteral("Direct")});
    for (int i = 1; i <= directCount; ++i) {
        const QString g = QStringLiteral("Direct%1").arg(i);
        DirectDeviceEntry e;
        e.name = ini.text(g + QStringLiteral("/name"));
        e.photo = ini.text(g + QStringLiteral("/photo"));
        // For Direct2 with num=2 this reads Direct2/tips1, down1, help1, bin1, falsh1 and then the
        // same keys with 2, in that order.
        readReleases(ini, g, {{"tips", &e.tips}, {"down", &e.down}, {"help", &e.help}, {"bin", &e.bin},
                              {"falsh", &e.falsh}});
        dm->directDevices.append(e);
    }

    const int indirectCount = ini.count(QStringLiteral("indirect/num"), {QStringLiteral("indirect")});
    for (int i = 1; i <= indirectCount; ++i) {
        const QString g = QStringLiteral("indirect%1").arg(i);
        IndirectDeviceEntry e;
        e.name = ini.text(g + QStringLiteral("/name"));
        readReleases(ini, g, {{"ver", &e.ver}, {"bin", &e.bin}, {"down", &e.down}, {"help", &e.help},
                              {"tips", &e.tips}});
        dm->indirectDevices.append(e);
    }
}

DownloadItemList DeviceCatalogue::devicePictureDownloads(DataManager* dm) {
    return devicePictureDownloads(dm, cataloguePath(dm));
}

DownloadItemList DeviceCatalogue::devicePictureDownloads(DataManager* dm, const QString& path) {
    IniCatalogue ini(path);
    // A separate IniCatalogue is opened here, with its own allowance, independent of the one used
    // by loadDeviceCatalogue.
    QStringList values{ini.text(QStringLiteral("SettingFile/Direct")), ini.text(QStringLiteral("SettingFile/indirect"))};
    const int directCount = ini.count(QStringLiteral("Direct/num"), {QStringLiteral("Direct")});
    for (int i = 1; i <= directCount; ++i)
        values << ini.text(QStringLiteral("Direct%1/photo").arg(i));
    DownloadItemList items;
    for (const QString& v : values) {
        // Values that do not start with "http" are taken as local names and are not downloaded.
        if (!v.startsWith(QLatin1String("http")))
            continue;
        // Only the last path segment becomes the local file name, and a name that SafeFileName
        // rejects is logged and skipped.
        const QString name = SafeFileName::lastSegment(v);
        if (!SafeFileName::isSafe(name)) {
            qWarning().noquote() << "refused picture file name:" << v;
            continue;
        }
        items.append(DownloadItem{QString(), QString(), v, dm->systemDirectory + name});
    }
    return items;
}

QString DeviceCatalogue::releaseDisplayName(const QString& image) {
    // With no "/" the index is -1, so mid(0) keeps the whole text; "fw/RX_V2.bin" gives "RX_V2".
    QString name = image.mid(image.lastIndexOf(QLatin1Char('/')) + 1);
    name.remove(QStringLiteral(".bin"));
    return name;
}

void DeviceCatalogue::takeCurrentTransmitter(DataManager* dm, const QString& deviceName) {
    // A model without a catalogue entry must not keep the previous model's releases.
    dm->currentTransmitterDown.clear();
    dm->currentTransmitterHelp.clear();
    dm->currentTransmitterImages.clear();
    dm->currentTransmitterFlashImages.clear();
    // No break: if several entries share the name, the last one's lists remain.
    for (const DirectDeviceEntry& e : dm->directDevices) {
        if (e.name != deviceName)
            continue;
        dm->currentTransmitterDown = e.down;
        dm->currentTransmitterHelp = e.help;
        dm->currentTransmitterImages = e.bin;
        dm->currentTransmitterFlashImages = e.falsh;
    }
}

bool DeviceCatalogue::selectTransmitterRelease(DataManager* dm, const QString& itemText) {
    QString row = itemText;
    // Removes the two-character text "/n" from the row, not a line break.
    row.remove(QStringLiteral("/n"));
    bool matched = false;
    clearPresented(dm);
    for (const DirectDeviceEntry& e : dm->directDevices) {
        if (e.name != dm->currentDeviceName)
            continue;
        // Every release whose image contains the row is taken in turn, so the last match wins; an
        // empty row is contained in every image.
        for (int j = 0; j < e.bin.size(); ++j) {
            if (!e.bin.at(j).contains(row))
                continue;
            QStringList files;
            // Empty image or flash paths are left out, so files holds zero, one or two paths,
            // image first; value(j) gives empty text when falsh is shorter.
            if (!e.bin.at(j).isEmpty())
                files << e.bin.at(j);
            if (!e.falsh.value(j).isEmpty())
                files << e.falsh.value(j);
            // Set only on a match; with no match the previous image files stay while the presented
            // texts are already cleared.
            dm->transmitterImageFiles = files;
            dm->presentedDown = e.down.value(j);
            dm->presentedHelp = e.help.value(j);
            dm->presentedTips = e.tips.value(j);
            matched = true;
        }
    }
    return matched;
}

bool DeviceCatalogue::selectReceiverRelease(DataManager* dm, const QString& deviceName, const QString& itemText) {
    // The device name gets the same "/n" removal as the row so it compares equal to the catalogue
    // name.
    QString parent = deviceName;
    parent.remove(QStringLiteral("/n"));
    QString row = itemText;
    row.remove(QStringLiteral("/n"));
    bool matched = false;
    clearPresented(dm);
    for (const IndirectDeviceEntry& e : dm->indirectDevices) {
        if (e.name != parent)
            continue;
        for (int j = 0; j < e.bin.size(); ++j) {
            if (!e.bin.at(j).contains(row))
                continue;
            dm->receiverImageFiles = QStringList{e.bin.at(j)};
            dm->selectedReceiverName = e.name;
            dm->selectedReceiverImage = e.bin.at(j);
            dm->selectedReceiverVersion = e.ver.value(j);
            dm->presentedDown = e.down.value(j);
            dm->presentedHelp = e.help.value(j);
            dm->presentedTips = e.tips.value(j);
            matched = true;
        }
    }
    return matched;
}
