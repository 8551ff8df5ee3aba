/*
 * Supplies the choice lists for the feedback form, checks that the required fields are filled, and
 * builds the web service query from every field, with each value percent-encoded by UrlQueryValue.
 */
#include "net/FeedbackRequest.h"

#include "net/UrlQueryValue.h"

#include <utility>
#include <vector>

QStringList FeedbackRequest::categories() {
    // QT_TRANSLATE_NOOP only marks these texts for the translation tools; the returned list holds
    // the source texts, so any translation happens where they are shown.
    return {QString::fromUtf8(QT_TRANSLATE_NOOP("FeedbackRequest", "软件问题")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("FeedbackRequest", "硬件问题")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("FeedbackRequest", "体验改善建议")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("FeedbackRequest", "特色功能建议")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("FeedbackRequest", "合作和建议")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("FeedbackRequest", "其它"))};
}

QStringList FeedbackRequest::contactMethods() {
    // Only the first two labels are marked for translation; the rest are literal.
    return {QString::fromUtf8(QT_TRANSLATE_NOOP("FeedbackRequest", "手机")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("FeedbackRequest", "邮箱")), QStringLiteral("微信"),
            QStringLiteral("QQ"), QStringLiteral("FaceBook")};
}

QString FeedbackRequest::validate() const {
    // Checks run in the order model, category, description, so the first empty one decides the
    // message; the contact and version fields are optional.
    if (model.isEmpty())
        return tr("请选择型号!");
    if (category.isEmpty())
        return tr("请选择反馈问题类别!");
    if (description.isEmpty())
        return tr("请填写问题描述!");
    return QString();
}

QString FeedbackRequest::query(const QString& addresses) const {
    // The vector fixes the parameter order in the query, and "type" is always sent empty.
    const std::vector<std::pair<const char*, QString>> values = {
        {"userid", userId},
        {"username", userName},
        {"xinghao", model},
        {"type", QString()},
        {"hardware_version", hardwareVersion},
        {"gujian_version", firmwareVersion},
        {"other_version", otherVersion},
        {"desc", description},
        {"newfile", addresses},
        {"qus_type", category},
        {"res_type", contactMethod},
        {"res_lxfs", contactValue},
    };
    // Joined, not filled in with arg(): an encoded value holds "%" escapes
    // that a later substitution would take for its own markers.
    QString q = QStringLiteral("index.php?g=App&m=yaokong&a=add_cpqf");
    for (const auto& v : values)
        q += QLatin1Char('&') + QLatin1String(v.first) + QLatin1Char('=') + UrlQueryValue::encode(v.second);
    return q;
}
