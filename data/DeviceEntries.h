#pragma once

#include <QString>
#include <QStringList>

// A transmitter of the device catalogue with its releases (parallel lists).
struct DirectDeviceEntry {
    QString name;
    QString photo;
    QStringList tips;
    QStringList down;
    QStringList help;
    QStringList bin;
    QStringList falsh;
};

// A receiver of the device catalogue with its releases (parallel lists).
struct IndirectDeviceEntry {
    QString name;
    QStringList ver;
    QStringList bin;
    QStringList down;
    QStringList help;
    QStringList tips;
};
