#pragma once

#include <QString>

// The verification code the web service issued, bound to the account (mobile
// number or e-mail address) it was requested for: it confirms that account
// only, and it is forgotten as soon as the account field changes.
class VerificationCode {
public:
    // A value a code may be requested for: an e-mail address (contains "@")
    // or an 11-character mobile number.
    static bool isAcceptableAccount(const QString& account);

    void remember(const QString& account, const QString& code);
    void clear();
    bool isEmpty() const { return m_code.isEmpty(); }
    QString account() const { return m_account; }
    QString code() const { return m_code; }

    // True when a code was issued for exactly this account and `typed` is it
    // (exact, case-sensitive).
    bool confirms(const QString& account, const QString& typed) const;

private:
    QString m_account;
    QString m_code;
};
