/*
 * Holds one account and its issued code. confirms succeeds only for that account, the exact code
 * and a non-empty stored code, so a cleared object confirms nothing.
 */
#include "app/VerificationCode.h"

bool VerificationCode::isAcceptableAccount(const QString& account) {
    return account.contains(QLatin1Char('@')) || account.size() == 11;
}

void VerificationCode::remember(const QString& account, const QString& code) {
    m_account = account;
    m_code = code;
}

void VerificationCode::clear() {
    m_account.clear();
    m_code.clear();
}

bool VerificationCode::confirms(const QString& account, const QString& typed) const {
    return !m_code.isEmpty() && account == m_account && typed == m_code;
}
