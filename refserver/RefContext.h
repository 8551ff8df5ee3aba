#pragma once

#include "refserver/FileStore.h"
#include "refserver/RefConfig.h"
#include "refserver/RefState.h"

// What every service of the reference server shares.
struct RefContext {
    RefContext(const QString& dataDir, const QString& uploadDir, const QString& baseUrl)
        : files(dataDir, uploadDir, baseUrl) {}
    RefConfig config;
    RefState state;
    FileStore files;
};
