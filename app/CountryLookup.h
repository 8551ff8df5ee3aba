#pragma once

#include <QString>

// Asks the IP-geolocation service (host from the deployment configuration)
// for the country code; "networkerror" when that fails.
class CountryLookup {
public:
    static constexpr int TimeoutMs = 8000;
    static QString queryCountryCode();
    static QString queryCountryCode(const QString& host, int timeoutMs = TimeoutMs);
    // The code carried by a reply body, or empty.
    static QString parseReply(const QByteArray& body);
};
