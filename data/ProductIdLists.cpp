/*
 * Loads the receiver and transmitter product-ID CSV files from the system directory into the data
 * manager's row lists. Each row is cut or padded to a fixed number of fields. Field 0 holds a name
 * and field 1 a product-ID text. The look-up helpers scan those lists, so the matching load
 * function must have run first, and for the attached transmitter the HID transport is queried with
 * each row's USB id.
 */
#include "data/ProductIdLists.h"

#include "data/DataManager.h"
#include "device/HidTransport.h"

#include "platform/RegularFile.h"

bool ProductIdLists::readList(const QString& path, int width, QList<QStringList>* rows) {
    QByteArray bytes;
    if (RegularFile::read(path, MaxFileSize, &bytes) != RegularFile::Status::Ok)
        return false;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(','));
        const QString second = fields.value(1);
        if (second.isEmpty() || second == QLatin1String("END"))
            continue;
        QStringList record;
        record.reserve(width);
        // Missing fields become empty texts, so every record has exactly width fields.
        for (int c = 0; c < width; ++c)
            record << fields.value(c);
        rows->append(record);
    }
    return true;
}

void ProductIdLists::loadReceiverIdList(DataManager* dm) {
    readList(dm->systemDirectory + QStringLiteral("Product_ID_List.csv"), ReceiverFields, &dm->receiverIdList);
}

void ProductIdLists::loadTransmitterIdList(DataManager* dm) {
    readList(dm->systemDirectory + QStringLiteral("Product_ID_List._Sendor.csv"), TransmitterFields,
             &dm->transmitterIdList);
}

QString ProductIdLists::transmitterPidText(const QStringList& row) {
    QString pid = row.value(1);
    // The 0x60 character is removed so the text can be parsed as hex.
    pid.remove(QChar(0x60));
    return pid;
}

bool ProductIdLists::usbId(const QString& text, quint16* id) {
    QString t = text;
    t.remove(QChar(0x60));
    t = t.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, 16);
    // Rejects empty text, zero and anything above 16 bits; "0x1A2B" and "1a2b" both give 0x1A2B.
    if (!ok || v == 0 || v > 0xFFFF || t.isEmpty())
        return false;
    *id = static_cast<quint16>(v);
    return true;
}

quint32 ProductIdLists::transmitterProductIdByName(const DataManager* dm, const QString& name) {
    quint32 id = 0;
    // The last row with the name wins; 0 means no row or an unparsable id.
    for (const QStringList& row : dm->transmitterIdList)
        if (row.value(0) == name)
            id = transmitterPidText(row).toUInt(nullptr, 16);
    return id;
}

QString ProductIdLists::rfModuleName(const DataManager* dm, const QString& productIdText) {
    for (const QStringList& row : dm->transmitterIdList)
        if (row.value(6) == QLatin1String("3") && row.value(1) == productIdText)
            return row.value(0);
    return QString();
}

bool ProductIdLists::receiverRowId(const QStringList& row, quint32* id) {
    QString text = row.value(1);
    bool ok = false;
    // A text containing "0x" or "0X" is read as hex after its first two characters, otherwise as
    // decimal.
    if (text.contains(QLatin1String("0x")) || text.contains(QLatin1String("0X")))
        *id = text.mid(2).toUInt(&ok, 16);
    else
        *id = text.toUInt(&ok, 10);
    return ok;
}

int ProductIdLists::receiverRowById(const DataManager* dm, quint32 productId) {
    int found = -1;
    for (int i = 0; i < dm->receiverIdList.size(); ++i) {
        quint32 id = 0;
        // The last matching row index is kept; -1 means none.
        if (receiverRowId(dm->receiverIdList.at(i), &id) && id == productId)
            found = i;
    }
    return found;
}

int ProductIdLists::attachedTransmitterRow(const DataManager* dm) {
    HidTransport* hid = HidTransport::instance();
    for (int i = 0; i < dm->transmitterIdList.size(); ++i) {
        quint16 pid = 0;
        // The first row whose id gives a non-empty enumeration with vendor 0x284E is returned.
        if (usbId(dm->transmitterIdList.at(i).value(1), &pid) && !hid->enumerate(0x284E, pid).isEmpty())
            return i;
    }
    return -1;
}
