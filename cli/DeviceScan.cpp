/*
 * Finds which known transmitters are attached. It builds vendor/product pairs from DataManager's
 * transmitter ID list, using one default pair when that list is empty, and asks the HID transport
 * to enumerate each pair. For every pair with devices it reports their node paths and whether the
 * user may open each of them. The two message helpers turn an empty result or a blocked node into
 * text for the user.
 */
#include "cli/DeviceScan.h"

#include "data/DataManager.h"
#include "device/HidTransport.h"
#include "platform/Platform.h"

namespace {
struct Candidate {
    QString name;
    QString vid;
    QString pid;
};

// Column 0 of each row is the name and column 1 the product ID, with backticks removed and spaces
// trimmed, so "`8E01 " becomes "8E01". Every candidate gets the same fixed vendor ID.
QList<Candidate> candidates() {
    QList<Candidate> out;
    for (const QStringList& row : DataManager::instance()->transmitterIdList) {
        QString pid = row.value(1);
        pid.remove(QLatin1Char('`'));
        out.append(Candidate{row.value(0), QStringLiteral("284E"), pid.trimmed()});
    }
    if (out.isEmpty())
        out.append(Candidate{QString(), QStringLiteral("284E"), QStringLiteral("8E00")});
    return out;
}
} // namespace

QList<DeviceScan::Found> DeviceScan::scan() {
    QList<Found> found;
    HidTransport* hid = HidTransport::instance();
    // The transport is initialised before any enumeration.
    hid->init();
    for (const Candidate& c : candidates()) {
        bool okV = false, okP = false;
        const uint vv = c.vid.toUInt(&okV, 16);
        const uint pp = c.pid.toUInt(&okP, 16);
        // 0 would match every product of the vendor.
        if (!okV || !okP || vv == 0 || pp == 0 || vv > 0xFFFF || pp > 0xFFFF)
            continue;
        const unsigned short v = static_cast<unsigned short>(vv);
        const unsigned short p = static_cast<unsigned short>(pp);
        const QList<HidDeviceInfo> list = hid->enumerate(v, p);
        if (list.isEmpty())
            continue;
        // A candidate starts accessible, and any one node that cannot be opened clears that.
        // blockedPath keeps the last such node.
        Found f{c.name, c.vid, c.pid, {}, true, {}};
        for (const HidDeviceInfo& d : list) {
            f.paths << d.path;
            // hidraw nodes are listed even when the user may not open them.
            if (!Platform::deviceNodeAccessible(d.path)) {
                f.accessible = false;
                f.blockedPath = d.path;
            }
        }
        found.append(f);
    }
    return found;
}

QString DeviceScan::noDeviceMessage() {
    return QStringLiteral("no transmitter found (is it plugged in and switched on?)");
}

// A candidate from the default pair has no name and is shown as "?".
QString DeviceScan::accessAdvice(const Found& f) {
    return QStringLiteral("transmitter %1 (%2:%3) is attached but %4 cannot be opened (no access to the hidraw "
                          "node). Install the project's udev rule packaging/udev/70-korvex-transmitter.rules "
                          "(SUBSYSTEM==\"hidraw\", vendor 284e, TAG+=\"uaccess\") into /etc/udev/rules.d/, run "
                          "'udevadm control --reload-rules' and plug the transmitter in again.")
        .arg(f.name.isEmpty() ? QStringLiteral("?") : f.name, f.vid, f.pid, f.blockedPath);
}
