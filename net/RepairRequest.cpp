/*
 * Holds the fixed choice lists of the repair form, checks a filled request and turns each product
 * into the 36 text columns of the repair insert. Stored values are the untranslated Chinese texts;
 * display() translates them for showing, and validate() returns the first problem as a translated
 * message.
 */
#include "net/RepairRequest.h"

#include "net/AttachmentList.h"

QStringList RepairRequest::models() {
    return {QStringLiteral("KX-8"),  QStringLiteral("KX-12"), QStringLiteral("KX-16"), QStringLiteral("KX-18"),
            QStringLiteral("KX-20"), QStringLiteral("KX-24"), QStringLiteral("KX-RF1"), QStringLiteral("KX-RF2"),
            QStringLiteral("KR-6"),  QStringLiteral("KR-8"),  QStringLiteral("KR-10D")};
}

QStringList RepairRequest::serialLabelModels() {
    return {QStringLiteral("KX-8"),  QStringLiteral("KX-12"), QStringLiteral("KX-16"),
            QStringLiteral("KX-18"), QStringLiteral("KX-20"), QStringLiteral("KX-24")};
}

QStringList RepairRequest::serialHelpModels() {
    // Returns a copy, so appending leaves serialLabelModels() unchanged; the two RF models added
    // here are not subject to validate's serial length rule.
    return serialLabelModels() << QStringLiteral("KX-RF1") << QStringLiteral("KX-RF2");
}

namespace {
// Decodes each literal as UTF-8; QT_TRANSLATE_NOOP only marks the text for extraction and passes
// the literal through unchanged.
QStringList fromList(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}
} // namespace

// The stored values stay the Chinese texts whatever the interface language;
// the pages show them through display().
QStringList RepairRequest::faultTypes() {
    return fromList({QT_TRANSLATE_NOOP("RepairRequest", "其它问题"), QT_TRANSLATE_NOOP("RepairRequest", "声音异常"),
                     QT_TRANSLATE_NOOP("RepairRequest", "触摸不良"), QT_TRANSLATE_NOOP("RepairRequest", "显示屏问题"),
                     QT_TRANSLATE_NOOP("RepairRequest", "旋钮/开关/按键问题"),
                     QT_TRANSLATE_NOOP("RepairRequest", "电池问题"), QT_TRANSLATE_NOOP("RepairRequest", "天线问题"),
                     QT_TRANSLATE_NOOP("RepairRequest", "通信异常")});
}

QStringList RepairRequest::purchaseTimes() {
    return fromList({QT_TRANSLATE_NOOP("RepairRequest", "一年以内"), QT_TRANSLATE_NOOP("RepairRequest", "一年以上"),
                     QT_TRANSLATE_NOOP("RepairRequest", "无购买凭证")});
}

QStringList RepairRequest::returnPartChoices() {
    return fromList({QT_TRANSLATE_NOOP("RepairRequest", "否"), QT_TRANSLATE_NOOP("RepairRequest", "是")});
}

QStringList RepairRequest::expressChoices() {
    return fromList({QT_TRANSLATE_NOOP("RepairRequest", "顺丰（到付）"),
                     QT_TRANSLATE_NOOP("RepairRequest", "德邦（到付）"),
                     QT_TRANSLATE_NOOP("RepairRequest", "其它（沟通客服）")});
}

QString RepairRequest::display(const QString& value) {
    // Looks the stored text up in the RepairRequest context; a text without a translation comes
    // back unchanged.
    return QCoreApplication::translate("RepairRequest", value.toUtf8().constData());
}

QString RepairRequest::initialState() { return QString::fromUtf8(QT_TRANSLATE_NOOP("RepairRequest", "申报待确认")); }

QString RepairRequest::initialProgress() {
    return QString::fromUtf8(QT_TRANSLATE_NOOP("RepairRequest", "待售后确认处理"));
}

// Checks the products in order, then the contact, and returns the first failing message; an empty
// string means the request is complete. For serialLabelModels the serial must be 8 or 11
// characters, so a 10-character serial fails; the mobile must be exactly 11 characters, with no
// digit check.
QString RepairRequest::validate() const {
    for (const RepairProduct& p : products) {
        if (p.model.isEmpty())
            return tr("请选择型号!");
        if (serialLabelModels().contains(p.model)) {
            if (p.serial.isEmpty())
                return tr("请填写二维码序列号!");
            if (p.serial.size() != 8 && p.serial.size() != 11)
                return tr("请填写8或者11位二维码序列号!");
        }
        if (p.faultType.isEmpty())
            return tr("请选择故障类型!");
        if (p.shop.isEmpty())
            return tr("请填写购买店铺名称!");
        if (p.purchaseTime.isEmpty())
            return tr("请填写购买时间!");
    }
    if (contact.userName.isEmpty())
        return tr("请填写用户名!");
    if (contact.mobile.size() != 11)
        return tr("请填写正确的手机号!");
    if (contact.wechat.isEmpty())
        return tr("请填写微信!");
    if (contact.consignee.isEmpty())
        return tr("请填写收货人信息");
    if (!contact.policyAccepted)
        return tr("请查看Korvex售后服务协议!");
    return QString();
}

QString RepairRequest::attachmentNames(const QStringList& files) {
    QString out;
    // Each name gets a trailing semicolon: two files give a.png;b.jpg; and no files give an empty
    // text.
    for (const QString& f : files)
        out += AttachmentList::fileName(f) + QLatin1Char(';');
    return out;
}

QStringList RepairRequest::allAttachments() const {
    QStringList out;
    for (const RepairProduct& p : products)
        out << p.attachments;
    return out;
}

QStringList RepairRequest::rowColumns(int product, const QString& time, const QString& addresses,
                                      const QString& queryCode) const {
    // Precondition: product is a valid index into products.
    const RepairProduct& p = products.at(product);
    QStringList c;
    // All 36 columns start as empty text, so unset columns such as 2 and 14 to 27 are stored
    // empty.
    for (int i = 0; i < 36; ++i)
        c << QString(QLatin1String(""));
    // An empty field is an empty text, never SQL NULL.
    auto set = [&c](int column, const QString& value) {
        // Columns are 1-based to match the table. For example, set(5, model) writes c[4], which
        // binds to the fifth ? and so to table column 5 after the generated id in column 0;
        // RepairLookup reads that column as the model.
        c[column - 1] = value.isNull() ? QString(QLatin1String("")) : value;
    };
    set(1, time);
    set(3, contact.userName);
    set(4, contact.mobile);
    set(5, p.model);
    set(6, p.serial);
    set(7, p.faultType);
    set(8, p.description);
    set(9, attachmentNames(p.attachments));
    set(10, addresses);
    set(11, p.shop);
    set(12, p.purchaseTime);
    set(13, p.returnParts);
    // Initial state and progress; the after-sales staff change them later.
    set(28, initialState());
    set(29, initialProgress());
    set(31, contact.wechat);
    set(32, contact.qq);
    set(33, contact.express);
    set(34, contact.consignee);
    set(36, queryCode);
    return c;
}
