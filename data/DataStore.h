#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include "data/ContentEntries.h"
#include "data/DeviceEntries.h"
#include "data/ModelInputEntry.h"
#include "model/ModelListEntry.h"

// The members of DataManager. Every member has its creation value as its
// initialiser, so DataManager::reset() is a plain assignment of DataStore{}.
// Each subsystem keeps its members in its own section.
struct DataStore {
    // --- directories and switches ---
    QString fileDirectory;
    QString logDirectory;
    QString systemDirectory;
    bool useSecondaryServer = false; // server-selection flag
    bool english = false;            // language flag

    // --- device identity record ---
    QString txHardwareVersion = QStringLiteral("---");
    QString txUid = QStringLiteral("---");
    QString txFirmwareVersion = QStringLiteral("---");
    QString rfModuleName = QStringLiteral("---");
    QString rfFirmwareVersion = QStringLiteral("---");
    QString rfLibraryVersion = QStringLiteral("---");
    QString txRadioId = QStringLiteral("---");
    QString rfHardwareVersion = QStringLiteral("---");
    QString rxModelName; // empty = no receiver identified
    QStringList rxDownloadList;
    QStringList rxHelpList;
    QStringList rxFirmwareList;
    QString rxHardwareVersion;
    QString rxFirmwareVersion;
    QString rxRadioId;

    // --- device catalogue and firmware choice ---
    QString settingDirectPicture;   // SettingFile/Direct
    QString settingIndirectPicture; // SettingFile/indirect
    QList<DirectDeviceEntry> directDevices;
    QList<IndirectDeviceEntry> indirectDevices;
    QString currentDeviceName;
    QString currentDeviceType;    // product-ID list column 7 of the attached model
    QString currentDeviceHollcat; // product-ID list column 6 of the attached model
    QStringList currentTransmitterDown;
    QStringList currentTransmitterHelp;
    QStringList currentTransmitterImages;
    QStringList currentTransmitterFlashImages;
    QStringList transmitterImageFiles;
    QStringList receiverImageFiles;
    QString selectedReceiverName;
    QString selectedReceiverVersion;
    QString selectedReceiverImage;
    // texts of the release presented by the last selection
    QString presentedDown;
    QString presentedHelp;
    QString presentedTips;
    bool transmitterUpdateRunning = false;
    bool receiverUpdateRunning = false;

    // --- product-ID lists ---
    QList<QStringList> transmitterIdList; // Product_ID_List._Sendor.csv, 7 fields per row
    QList<QStringList> receiverIdList;    // Product_ID_List.csv, 9 fields per row

    // --- content catalogues ---
    QList<ModelInputEntry> modelInputList; // ModelInPut.txt, file order
    QString softwareNum;  // SystemFile.ini: newest program version text
    QString softwarePath; // its installer address
    QString softwareTips;
    QString lookSNFile;  // Maintenance.ini: bare file names (empty when refused)
    QString serviceFile;
    QString emailSendUser;
    QString emailSendPwd; // memory only, never logged
    QStringList emailGetUsers;
    QStringList emailGetMails;
    QStringList productTypes;
    QStringList productQuestions;
    QStringList productReasons;
    QStringList productMails;
    QList<PictureEntry> mainPictures; // Promotion-CN/EN.ini
    QString mainInformation;
    QList<LinkEntry> mainDevices;
    QList<LinkEntry> mainVideos;
    QString contactTitle;
    QString contactContent;
    int contactLeftNum = 0;
    QStringList contactLeft;
    int contactRightNum = 0;
    QStringList contactRight;
    QList<PictureEntry> contactCodes;  // always 5
    QList<PictureEntry> contactPhotos; // always 3
    QList<FaqEntry> faqEntries;        // FAQ-CN/EN.ini

    // --- web service results ---
    QString userId;
    QString userName;
    QList<UpdatableFile> updatableFiles; // catalogue files to download
    QStringList productModels;
    bool importAllowed = false;
    bool exportAllowed = false;
    bool networkWarningPending = true; // the "network lost" tip is shown once per loss
    QStringList personalData; // the personal-data page's fields, in form order (feedback uses the first)
    bool offlineMode = false; // the program runs on the local catalogues without an account

    // --- model transfer ---
    QList<ModelListEntry> modelList;   // the transmitter's model directory, display order
    int modelCapacity = 0;             // slots the transmitter's memory holds
    QList<ModelListEntry> exportList;  // models chosen for the export, model-list order
    quint16 currentDeviceProductId = 0x8E00; // USB product ID of the connected transmitter
    QByteArray importModelData;        // model file: every byte before the system data
    QByteArray importSystemData;       // model file: system data, empty when none
    quint32 importProductId = 0;
    quint32 importLayoutA = 0;
    quint32 importLayoutB = 0;
    qint32 importModelLength = 0;      // record 0's length; every model is taken to be this long
    QStringList importFileNames;       // one per record, each byte one Latin-1 character
    bool importSameDevice = false;
    bool importOtherKindSupported = false; // the file is of another, compatible kind
    QList<int> importTargets;          // per file model: slot to write, -1 = not imported
    QStringList importNames;           // per file model: name to give the slot

};
