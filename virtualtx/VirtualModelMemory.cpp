#include "virtualtx/VirtualModelMemory.h"

#include "virtualtx/VirtualCommand.h"
#include "virtualtx/VirtualTransmitter.h"

#include <QJsonArray>
#include <QtEndian>

namespace {
constexpr int NameSize = 20;
constexpr quint32 Refused = 0xFF;

QByteArray nameOf(const QByteArray& field, int limit) {
    const QByteArray f = field.left(qMin(limit, NameSize));
    const int zero = f.indexOf('\0');
    return zero < 0 ? f : f.left(zero);
}

QByteArray fitted(QByteArray bytes, int length, int seed) {
    if (bytes.size() > length)
        bytes.truncate(length);
    else if (bytes.size() < length)
        bytes.append(VirtualModelMemory::pattern(seed, length).mid(bytes.size()));
    return bytes;
}

QByteArray fromBase64(const QJsonValue& v) { return QByteArray::fromBase64(v.toString().toLatin1()); }
QString toBase64(const QByteArray& b) { return QString::fromLatin1(b.toBase64()); }
} // namespace

QByteArray VirtualModelMemory::pattern(int seed, int length) {
    QByteArray out(qMax(0, length), '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = char((seed * 37 + i * 11 + 5) % 251); // never 0xFF
    return out;
}

void VirtualModelMemory::configure(int count, quint32 length, quint32 systemLength) {
    modelCount = qBound(0, count, 255);
    modelLength = length;
    systemDataLength = systemLength;
    totalLength = systemLength + quint32(modelCount) * length;
    systemData = pattern(1000, int(systemLength));
    modelSlots.resize(modelCount);
    order.clear();
    for (int s = 0; s < modelCount; ++s) {
        modelSlots[s].data = pattern(s, int(length));
        modelSlots[s].name = QStringLiteral("MODEL %1").arg(s + 1, 2, 10, QLatin1Char('0')).toLatin1();
        order.append(char(s));
    }
}

void VirtualModelMemory::reset() {
    *this = VirtualModelMemory();
    configure(8, 0x2A0, 0x120);
}

QByteArray VirtualModelMemory::layoutBlock() const {
    QByteArray b(256, '\0');
    uchar* p = reinterpret_cast<uchar*>(b.data());
    qToLittleEndian(layoutC, p);
    qToLittleEndian(totalLength, p + 4);
    qToLittleEndian(systemDataLength, p + 8);
    p[12] = uchar(modelCount);
    qToLittleEndian(modelLength, p + 16);
    return b;
}

QByteArray* VirtualModelMemory::region(quint32 number) {
    if (number == 1)
        return &systemData;
    if (number >= 2 && number - 2 < quint32(modelSlots.size()))
        return &modelSlots[int(number - 2)].data;
    return nullptr;
}

bool VirtualModelMemory::handle(VirtualTransmitter& tx, const VirtualCommand& c) {
    const quint32 mode = tx.linkMode();
    auto inMode = [&](quint32 wanted) { return !enforceLinkModes || mode == wanted; };
    auto nameReply = [&](quint32 slot) {
        quint32 answered = slot;
        if (faults.wrongSlotReplies > 0) {
            --faults.wrongSlotReplies;
            answered = slot > 0 ? slot - 1 : slot + 1;
        }
        const QByteArray name = answered < quint32(modelSlots.size()) ? modelSlots.at(int(answered)).name : QByteArray();
        tx.reply(c, 0x6A, 0, answered, quint32(name.size()), 0, name);
    };

    const bool mine = c.cmd == 0x64 || c.cmd == 0x69 || c.cmd == 0x6A || c.cmd == 0x6B || c.cmd == 0x76 ||
                      (c.cmd == 0x72 && c.arg1 == 0);
    if (mine && faults.unansweredCommands.contains(c.cmd))
        return true;
    switch (c.cmd) {
    case 0x64:
        if (c.arg1 == 0) {
            tx.reply(c, 0x64, 0, layoutA, 0, layoutB, layoutBlock());
            return true;
        }
        if (c.arg1 == 1) {
            if (!inMode(4))
                return true;
            ++headerCount;
            lastHeader = ImportHeader{c.arg2, c.arg3, c.arg4, qFromLittleEndian<quint32>(c.data.constData())};
            tx.reply(c, 0x64, 1);
            return true;
        }
        return false;
    case 0x69: {
        const bool write = c.arg1 == 1;
        if (c.arg1 > 1 || !inMode(write ? 4 : 3))
            return true;
        if (faults.lostChunkRegion >= 0 && c.arg2 == quint32(faults.lostChunkRegion) &&
            c.arg3 == faults.lostChunkOffset)
            return true;
        quint32 offset = c.arg3;
        if (faults.wrongOffsetReplies > 0) {
            --faults.wrongOffsetReplies;
            offset += 256;
        }
        QByteArray* r = region(c.arg2);
        const qint64 end = qint64(c.arg3) + qint64(c.arg4);
        if (!r || c.arg4 > 256 || end > r->size()) {
            tx.reply(c, 0x69, Refused, c.arg2, offset, c.arg4);
            return true;
        }
        if (write) {
            r->replace(int(c.arg3), int(c.arg4), c.data.left(int(c.arg4)));
            tx.reply(c, 0x69, 1, c.arg2, offset, c.arg4);
        } else {
            QByteArray chunk = r->mid(int(c.arg3), int(c.arg4));
            if (faults.blankRegion >= 0 && c.arg2 == quint32(faults.blankRegion))
                chunk = QByteArray(21, char(0xFF)) + chunk.mid(21);
            tx.reply(c, 0x69, 0, c.arg2, offset, c.arg4, chunk);
        }
        return true;
    }
    case 0x6A:
        if (c.arg1 == 0) {
            nameReply(c.arg2);
            return true;
        }
        if (c.arg1 == 1) {
            if (!inMode(4))
                return true;
            if (c.arg2 >= quint32(modelSlots.size())) {
                tx.reply(c, 0x6A, Refused, c.arg2);
                return true;
            }
            modelSlots[int(c.arg2)].name = nameOf(c.data, int(qMin<quint32>(c.arg3, NameSize)));
            tx.reply(c, 0x6A, 1, c.arg2);
            return true;
        }
        return false;
    case 0x72:
        if (c.arg1 != 0)
            return false;
        nameReply(c.arg2); // the slot form is answered like a name query
        return true;
    case 0x76:
        if (c.arg1 == 0) {
            tx.reply(c, 0x76, 0, quint32(order.size()), 0, 0, order);
            return true;
        }
        if (c.arg1 == 1) {
            order = c.data.left(int(qMin<quint32>(c.arg2, 256)));
            tx.reply(c, 0x76, 1, quint32(order.size()));
            return true;
        }
        return false;
    case 0x6B:
        if (!inMode(4) || faults.storeNeverConfirms)
            return true;
        if (m_busyGiven < storeBusyAnswers) {
            ++m_busyGiven;
            tx.reply(c, 0x6B, 0, 1);
            return true;
        }
        ++storeCount;
        m_busyGiven = 0;
        tx.reply(c, 0x6B, 0, 0);
        return true;
    default:
        return false;
    }
}

bool VirtualModelMemory::load(const QJsonObject& root, QString* error) {
    if (!root.contains(QStringLiteral("modelMemory")))
        return true;
    const QJsonObject m = root.value(QStringLiteral("modelMemory")).toObject();
    auto word = [&](const char* key, quint32 fallback) {
        return quint32(m.value(QLatin1String(key)).toDouble(fallback));
    };
    const int count = m.value(QStringLiteral("modelCount")).toInt(modelCount);
    if (count < 0 || count > 255) {
        if (error)
            *error = QStringLiteral("modelMemory.modelCount must be 0..255");
        return false;
    }
    configure(count, word("modelLength", modelLength), word("systemDataLength", systemDataLength));
    layoutA = word("layoutA", layoutA);
    layoutB = word("layoutB", layoutB);
    layoutC = word("layoutC", layoutC);
    totalLength = word("totalLength", totalLength);
    if (m.contains(QStringLiteral("systemDataBase64")))
        systemData = fitted(fromBase64(m.value(QStringLiteral("systemDataBase64"))), int(systemDataLength), 1000);
    const QJsonArray list = m.value(QStringLiteral("slots")).toArray();
    for (int s = 0; s < qMin(list.size(), modelSlots.size()); ++s) {
        const QJsonObject o = list.at(s).toObject();
        if (o.contains(QStringLiteral("dataBase64")))
            modelSlots[s].data = fitted(fromBase64(o.value(QStringLiteral("dataBase64"))), int(modelLength), s);
        if (o.contains(QStringLiteral("nameBase64")))
            modelSlots[s].name = nameOf(fromBase64(o.value(QStringLiteral("nameBase64"))), NameSize);
        else if (o.contains(QStringLiteral("name")))
            modelSlots[s].name = nameOf(o.value(QStringLiteral("name")).toString().toUtf8(), NameSize);
    }
    if (m.contains(QStringLiteral("orderBase64")))
        order = fromBase64(m.value(QStringLiteral("orderBase64"))).left(256);
    storeBusyAnswers = qMax(0, m.value(QStringLiteral("storeBusyAnswers")).toInt(0));
    enforceLinkModes = m.value(QStringLiteral("enforceLinkModes")).toBool(true);
    const QJsonObject f = m.value(QStringLiteral("faults")).toObject();
    faults.wrongSlotReplies = qMax(0, f.value(QStringLiteral("wrongSlotReplies")).toInt(0));
    faults.wrongOffsetReplies = qMax(0, f.value(QStringLiteral("wrongOffsetReplies")).toInt(0));
    faults.lostChunkRegion = f.value(QStringLiteral("lostChunkRegion")).toInt(-1);
    faults.lostChunkOffset = quint32(f.value(QStringLiteral("lostChunkOffset")).toDouble(0));
    faults.blankRegion = f.value(QStringLiteral("blankRegion")).toInt(-1);
    faults.storeNeverConfirms = f.value(QStringLiteral("storeNeverConfirms")).toBool(false);
    faults.unansweredCommands.clear();
    for (const QJsonValue& v : f.value(QStringLiteral("unansweredCommands")).toArray())
        faults.unansweredCommands.append(quint32(v.toDouble()));
    return true;
}

void VirtualModelMemory::save(QJsonObject& root) const {
    QJsonObject m;
    m.insert(QStringLiteral("layoutA"), double(layoutA));
    m.insert(QStringLiteral("layoutB"), double(layoutB));
    m.insert(QStringLiteral("layoutC"), double(layoutC));
    m.insert(QStringLiteral("totalLength"), double(totalLength));
    m.insert(QStringLiteral("systemDataLength"), double(systemDataLength));
    m.insert(QStringLiteral("modelCount"), modelCount);
    m.insert(QStringLiteral("modelLength"), double(modelLength));
    m.insert(QStringLiteral("systemDataBase64"), toBase64(systemData));
    QJsonArray list;
    for (const Slot& s : modelSlots)
        list.append(QJsonObject{{QStringLiteral("dataBase64"), toBase64(s.data)},
                                {QStringLiteral("nameBase64"), toBase64(s.name)}});
    m.insert(QStringLiteral("slots"), list);
    m.insert(QStringLiteral("orderBase64"), toBase64(order));
    m.insert(QStringLiteral("storeBusyAnswers"), storeBusyAnswers);
    m.insert(QStringLiteral("enforceLinkModes"), enforceLinkModes);
    QJsonObject f;
    f.insert(QStringLiteral("wrongSlotReplies"), faults.wrongSlotReplies);
    f.insert(QStringLiteral("wrongOffsetReplies"), faults.wrongOffsetReplies);
    f.insert(QStringLiteral("lostChunkRegion"), faults.lostChunkRegion);
    f.insert(QStringLiteral("lostChunkOffset"), double(faults.lostChunkOffset));
    f.insert(QStringLiteral("blankRegion"), faults.blankRegion);
    f.insert(QStringLiteral("storeNeverConfirms"), faults.storeNeverConfirms);
    QJsonArray unanswered;
    for (quint32 code : faults.unansweredCommands)
        unanswered.append(double(code));
    f.insert(QStringLiteral("unansweredCommands"), unanswered);
    m.insert(QStringLiteral("faults"), f);
    root.insert(QStringLiteral("modelMemory"), m);
}
