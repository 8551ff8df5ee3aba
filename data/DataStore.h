#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include "data/DeviceEntries.h"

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

    // --- web service results ---

    // --- model transfer ---

};
