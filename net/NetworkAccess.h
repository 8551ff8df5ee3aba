#pragma once

class QNetworkAccessManager;

// The network manager that file transfers and blocking requests share on
// the calling thread. Made on first use and reused, so its set-up (proxy
// and bearer look-up, its worker thread) and its open connections are paid
// for once per thread instead of once per request.
class NetworkAccess {
public:
    static QNetworkAccessManager* forThread();
};
