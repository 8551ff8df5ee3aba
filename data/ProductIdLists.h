#pragma once

#include <QString>
#include <QStringList>

class DataManager;

// The two product-ID tables: Product_ID_List._Sendor.csv (transmitters,
// seven fields) and Product_ID_List.csv (receivers, nine fields).
class ProductIdLists {
public:
    static constexpr int TransmitterFields = 7;
    static constexpr int ReceiverFields = 9;
    static constexpr qint64 MaxFileSize = qint64(16) << 20; // larger files are not read

    static void loadReceiverIdList(DataManager* dm);
    static void loadTransmitterIdList(DataManager* dm);
    // Reads one table; rows are appended to `rows`. False when the file cannot be opened.
    static bool readList(const QString& path, int width, QList<QStringList>* rows);

    // Column 2 of a transmitter row without "`": the USB product id text.
    static QString transmitterPidText(const QStringList& row);
    // A USB id column read as a number: "`" and surrounding blanks ignored,
    // hexadecimal with or without "0x" ("8E00", "`8e00", "0x00008e10").
    // False unless it is 1..0xFFFF (0 would match every product of the vendor).
    static bool usbId(const QString& text, quint16* id);
    // Transmitter product id by model name: the last matching row; 0 when none.
    static quint32 transmitterProductIdByName(const DataManager* dm, const QString& name);
    // RF module name: the first row with type "3" whose column 2 equals the text exactly.
    static QString rfModuleName(const DataManager* dm, const QString& productIdText);
    // Receiver row number: hexadecimal after "0x"/"0X", decimal otherwise; false when unreadable.
    static bool receiverRowId(const QStringList& row, quint32* id);
    // Receiver model by product id: the last matching row, or -1.
    static int receiverRowById(const DataManager* dm, quint32 productId);
    // The first transmitter row whose device is attached (vendor 284E), or -1.
    static int attachedTransmitterRow(const DataManager* dm);
};
