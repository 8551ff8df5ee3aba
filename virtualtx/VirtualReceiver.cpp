/*
 * Simulates the receiver end of a firmware update carried through the transmitter. handle() claims
 * its commands in link mode 6 and dispatches them. block() assembles the image in incoming, and
 * status() advances the installation on each poll. State moves from Idle to Receiving (0x75), then
 * to Installing, Failed or Unreachable (0x72), and polls turn Installing into Done or Failed;
 * load() and save() carry all of it through the receiverUpdate section.
 */
#include "virtualtx/VirtualReceiver.h"

#include "virtualtx/VirtualIdentity.h"
#include "virtualtx/VirtualStateReader.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QJsonArray>
#include <QtEndian>

// Assigning a fresh object returns every member, the faults and stored firmware included, to the
// header's defaults.
void VirtualReceiver::reset() {
    *this = VirtualReceiver();
}

// The byte sum modulo 256, complemented: bytes 0x01 and 0x02 sum to 0x03 and give 0xFC, and zero
// length gives 0xFF.
quint8 VirtualReceiver::checkByte(const char* data, int length) {
    quint8 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = static_cast<quint8>(sum + static_cast<quint8>(data[i]));
    return static_cast<quint8>(~sum);
}

// A receiver in its forced-update state answers even when the identity reports none present; with
// no identity and no forced state it is unreachable.
bool VirtualReceiver::reachable(VirtualTransmitter& tx) const {
    return forcedUpdateState || (tx.identity() && tx.identity()->receiverPresent);
}

bool VirtualReceiver::handle(VirtualTransmitter& tx, const VirtualCommand& c) {
    // 0x70 and 0x72 are claimed only with the argument values of receiver updates, so other forms
    // fall through to the modules asked next.
    const bool ours = c.cmd == 0x75 || c.cmd == 0x73 || c.cmd == 0x74 || (c.cmd == 0x70 && c.arg1 == 1) ||
                      (c.cmd == 0x72 && c.arg1 == 1 && c.arg2 == 1);
    if (!ours || tx.linkMode() != ReceiverLinkMode)
        return false;
    // A muted code counts as handled, so it is swallowed with no reply and no state change.
    if (faults.mute.contains(c.cmd))
        return true;
    const uchar* data = reinterpret_cast<const uchar*>(c.data.constData());
    switch (c.cmd) {
    case 0x75:
        progress = 0;
        incoming.clear();
        // A zero length or one above maxImageSize is answered with 1 instead of 0 and leaves the
        // module Idle, so every following block is refused.
        if (c.arg1 == 0 || c.arg1 > maxImageSize) {
            state = Idle; // nothing will be taken
            expectedLength = 0;
            tx.reply(c, 0x75, 1, c.arg1, 0, 0, QByteArray(256, '\0'));
        } else {
            state = Receiving;
            expectedLength = c.arg1;
            tx.reply(c, 0x75, 0, c.arg1, 0, 0, QByteArray(256, '\0'));
        }
        return true;
    case 0x70:
        // Firmware information: a little-endian word at byte 0, minor and major version at bytes 4
        // and 5, another word at byte 12; the version reaches the identity only when an install
        // completes.
        valueA = qFromLittleEndian<quint32>(data);
        versionMinor = data[4];
        versionMajor = data[5];
        valueB = qFromLittleEndian<quint32>(data + 12);
        tx.reply(c, 0x70, 1);
        return true;
    case 0x73:
        block(tx, c);
        return true;
    case 0x72:
        // Only an update in progress changes state, though any finish is acknowledged. A short
        // image fails before reachability is looked at, and an outcome of Unreachable makes even a
        // reachable receiver report state 5.
        if (state == Receiving) {
            if (static_cast<quint32>(incoming.size()) != expectedLength)
                state = Failed; // blocks missing
            else if (!reachable(tx) || outcome == Unreachable)
                state = Unreachable;
            else
                state = Installing;
            progress = 0;
            pollsInStep = 0;
        }
        tx.reply(c, 0x72, 1, 1);
        return true;
    case 0x74:
        status(tx, c);
        return true;
    default:
        return false;
    }
}

void VirtualReceiver::block(VirtualTransmitter& tx, const VirtualCommand& c) {
    // A counter of zero pulls the cable at this block, which gets no answer; setting it to -1
    // makes the unplug happen once.
    if (faults.blocksBeforeUnplug == 0) {
        faults.blocksBeforeUnplug = -1;
        tx.scheduleUnplug(-1);
        return;
    }
    // With the acknowledgements used up, blocks are dropped silently and not stored.
    if (faults.acksBeforeStop == 0)
        return;
    const quint32 offset = c.arg3;
    const quint32 length = c.arg4;
    const quint32 held = static_cast<quint32>(incoming.size());
    // Bytes after the first length bytes must be zero: a 100-byte block sent in 256 bytes carries
    // 156 zeros.
    bool padded = true; // a short block is zero-filled to 256 bytes
    for (int i = static_cast<int>(qMin<quint32>(length, 256)); i < c.data.size(); ++i)
        padded = padded && c.data.at(i) == 0;
    // A block must start at or before the end of what is held, fit the announced length, and carry
    // in arg2 the check byte of its first length bytes; the 64-bit sum keeps a huge offset from
    // wrapping.
    const bool ok = c.arg1 == 1 && state == Receiving && length >= 1 && length <= 256 && offset <= held &&
                    static_cast<quint64>(offset) + length <= expectedLength && c.arg2 <= 0xFF && padded &&
                    static_cast<quint8>(c.arg2) == checkByte(c.data.constData(), static_cast<int>(length));
    if (!ok) {
        // Wrong check byte, a gap, or no update running: refused.
        tx.reply(c, 0x73, 0, c.arg2, offset, length, QByteArray(), blockAckMs);
        return;
    }
    // A block sent again (its first acknowledgement was late) replaces itself.
    if (offset + length <= held) {
        incoming.replace(static_cast<int>(offset), static_cast<int>(length), c.data.constData(),
                         static_cast<int>(length));
    } else {
        // A block reaching past the end drops everything from its offset on and is appended: held
        // 512, offset 400, length 256 leaves 656 bytes.
        incoming.truncate(static_cast<int>(offset));
        incoming.append(c.data.constData(), static_cast<int>(length));
    }
    // Both fault counters count accepted blocks only.
    if (faults.blocksBeforeUnplug > 0)
        --faults.blocksBeforeUnplug;
    if (faults.acksBeforeStop > 0)
        --faults.acksBeforeStop;
    tx.reply(c, 0x73, 1, c.arg2, offset, length, QByteArray(), blockAckMs);
}

void VirtualReceiver::status(VirtualTransmitter& tx, const VirtualCommand& c) {
    if (faults.statusError) {
        tx.reply(c, 0x74, 1, state, progress);
        return;
    }
    // Progress advances once every pollsPerStep polls, by at least 1, capped at 100. With
    // progressStep 25 and one poll per step, polls give 25, 50, 75, 100; a Failed outcome stops at
    // 50 on the second poll.
    if (state == Installing && !faults.stall && ++pollsInStep >= pollsPerStep) {
        pollsInStep = 0;
        progress = qMin<quint32>(100, progress + static_cast<quint32>(qMax(1, progressStep)));
        if (outcome == Failed && progress >= 50) {
            state = Failed;
        } else if (progress >= 100) {
            // The assembled image becomes the firmware and the buffer is emptied; the identity
            // then shows the version from the last 0x70.
            firmware = incoming;
            incoming.clear();
            state = Done;
            if (tx.identity())
                tx.identity()->rxFirmwareVersion =
                    QStringLiteral("%1.%2").arg(versionMajor).arg(versionMinor);
        }
    }
    tx.reply(c, 0x74, 0, state, progress);
}

void VirtualReceiver::load(const VirtualStateReader& root) {
    // Errors are only recorded in the shared reader, so loading goes on past a bad member.
    if (!root.contains(QStringLiteral("receiverUpdate")))
        return;
    const VirtualStateReader o = root.object(QStringLiteral("receiverUpdate"));
    o.boolean(QStringLiteral("forcedUpdateState"), &forcedUpdateState);
    o.number(QStringLiteral("outcome"), Done, Unreachable, &outcome);
    o.number(QStringLiteral("progressStep"), 1, 100, &progressStep);
    o.number(QStringLiteral("pollsPerStep"), 1, VirtualStateReader::MaxCount, &pollsPerStep);
    o.number(QStringLiteral("blockAckMs"), 0, VirtualStateReader::MaxDelayMs, &blockAckMs);
    // maxImageSize is read before expectedLength, and expectedLength before incomingBase64, so
    // each bound uses the value just loaded.
    o.number(QStringLiteral("maxImageSize"), 0, MaxImageSize, &maxImageSize);
    o.bytes(QStringLiteral("firmwareBase64"), int(MaxImageSize), &firmware);
    o.number(QStringLiteral("state"), Idle, Unreachable, &state);
    o.number(QStringLiteral("progress"), 0, 100, &progress);
    o.number(QStringLiteral("expectedLength"), 0, maxImageSize, &expectedLength);
    o.bytes(QStringLiteral("incomingBase64"), int(expectedLength), &incoming);
    o.number(QStringLiteral("valueA"), 0, VirtualStateReader::MaxWord, &valueA);
    o.number(QStringLiteral("valueB"), 0, VirtualStateReader::MaxWord, &valueB);
    QString version;
    // Seven characters fit the longest valid text, 255.255; the parts are assigned before the
    // check.
    if (o.text(QStringLiteral("version"), 7, &version)) {
        const QStringList parts = version.split(QLatin1Char('.'));
        bool okMajor = false, okMinor = false;
        versionMajor = parts.value(0).toInt(&okMajor);
        versionMinor = parts.value(1).toInt(&okMinor);
        if (parts.size() != 2 || !okMajor || !okMinor || versionMajor < 0 || versionMajor > 255 ||
            versionMinor < 0 || versionMinor > 255)
            o.fail(QStringLiteral("version"), QStringLiteral("must be \"major.minor\" with parts 0..255"));
    }
    const VirtualStateReader f = o.object(QStringLiteral("faults"));
    f.number(QStringLiteral("acksBeforeStop"), -1, VirtualStateReader::MaxCount, &faults.acksBeforeStop);
    f.number(QStringLiteral("blocksBeforeUnplug"), -1, VirtualStateReader::MaxCount, &faults.blocksBeforeUnplug);
    f.boolean(QStringLiteral("statusError"), &faults.statusError);
    f.boolean(QStringLiteral("stall"), &faults.stall);
    QList<qint64> codes;
    // The mute list is replaced only when the whole array is valid.
    if (f.numbers(QStringLiteral("mute"), 256, 0, VirtualStateReader::MaxWord, &codes)) {
        faults.mute.clear();
        for (qint64 code : codes)
            faults.mute.append(quint32(code));
    }
}

// Writes the members load() reads, except pollsInStep; the version as major.minor so load() parses
// it back.
void VirtualReceiver::save(QJsonObject& root) const {
    QJsonArray mute;
    for (quint32 c : faults.mute)
        mute.append(static_cast<double>(c));
    QJsonObject o;
    o.insert(QStringLiteral("firmwareBase64"), QString::fromLatin1(firmware.toBase64()));
    o.insert(QStringLiteral("forcedUpdateState"), forcedUpdateState);
    o.insert(QStringLiteral("outcome"), static_cast<double>(outcome));
    o.insert(QStringLiteral("progressStep"), progressStep);
    o.insert(QStringLiteral("pollsPerStep"), pollsPerStep);
    o.insert(QStringLiteral("blockAckMs"), static_cast<double>(blockAckMs));
    o.insert(QStringLiteral("maxImageSize"), static_cast<double>(maxImageSize));
    o.insert(QStringLiteral("state"), static_cast<double>(state));
    o.insert(QStringLiteral("progress"), static_cast<double>(progress));
    o.insert(QStringLiteral("expectedLength"), static_cast<double>(expectedLength));
    o.insert(QStringLiteral("incomingBase64"), QString::fromLatin1(incoming.toBase64()));
    o.insert(QStringLiteral("valueA"), static_cast<double>(valueA));
    o.insert(QStringLiteral("valueB"), static_cast<double>(valueB));
    o.insert(QStringLiteral("version"), QStringLiteral("%1.%2").arg(versionMajor).arg(versionMinor));
    o.insert(QStringLiteral("faults"),
             QJsonObject{{QStringLiteral("acksBeforeStop"), faults.acksBeforeStop},
                         {QStringLiteral("blocksBeforeUnplug"), faults.blocksBeforeUnplug},
                         {QStringLiteral("statusError"), faults.statusError},
                         {QStringLiteral("stall"), faults.stall},
                         {QStringLiteral("mute"), mute}});
    root.insert(QStringLiteral("receiverUpdate"), o);
}
