#pragma once

#include "net/DownloadItem.h"

#include <QString>

class DataManager;

// OnlineDevice.ini: which firmware releases exist for which transmitter
// (direct device) and receiver (indirect device), and the user's choice.
class DeviceCatalogue {
public:
    // Appends the file's devices to directDevices / indirectDevices.
    static void loadDeviceCatalogue(DataManager* dm);
    static void loadDeviceCatalogue(DataManager* dm, const QString& path);
    // Pictures named in the file that must be fetched into the system directory.
    static DownloadItemList devicePictureDownloads(DataManager* dm);
    static DownloadItemList devicePictureDownloads(DataManager* dm, const QString& path);

    // File name of an image path or URL with every ".bin" removed.
    static QString releaseDisplayName(const QString& image);
    // Chooses the release of the attached transmitter whose image contains the row text.
    static bool selectTransmitterRelease(DataManager* dm, const QString& itemText);
    // Chooses the release of receiver `deviceName` whose image contains the row text.
    static bool selectReceiverRelease(DataManager* dm, const QString& deviceName, const QString& itemText);
    // Copies the release lists of the catalogue entry named `deviceName` into the current-transmitter fields.
    static void takeCurrentTransmitter(DataManager* dm, const QString& deviceName);

    static QString cataloguePath(DataManager* dm);
};
