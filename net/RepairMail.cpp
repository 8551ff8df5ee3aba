/*
 * Builds and sends the after-sales notification for a repair request. account() gathers the
 * server, login and mailboxes; body() turns the request into escaped HTML lines; send() wraps that
 * HTML in a message and delivers it over SMTP. send refuses to run without a host and at least one
 * recipient.
 */
#include "net/RepairMail.h"

#include "app/DeployConfig.h"
#include "data/DataManager.h"
#include "net/EmailAddress.h"
#include "net/MimeHtml.h"
#include "net/MimeMessage.h"
#include "net/SmtpClient.h"

#include <QDebug>

RepairMailAccount RepairMail::account() {
    const DeployConfig& config = DeployConfig::instance();
    const DataManager* dm = DataManager::instance();
    RepairMailAccount a;
    a.host = config.value(QStringLiteral("mail/host"));
    a.port = config.intValue(QStringLiteral("mail/port"), 25);
    a.user = dm->emailSendUser;
    a.password = dm->emailSendPwd;
    // Blank entries are dropped and the rest trimmed, so a list of only spaces leaves recipients
    // empty and send refuses.
    for (const QString& r : dm->emailGetUsers)
        if (!r.trimmed().isEmpty())
            a.recipients << r.trimmed();
    return a;
}

QString RepairMail::body(const RepairRequest& request, const QList<QStringList>& attachments) {
    QStringList lines;
    auto line = [&lines](const char* label, const QString& value) {
        // Escaping happens before the value is placed into the label, so a < typed by the user
        // arrives as &lt; and adds no markup.
        lines << QString::fromUtf8(label).arg(value.toHtmlEscaped());
    };
    lines << QStringLiteral("送修产品信息:");
    for (int i = 0; i < request.products.size(); ++i) {
        const RepairProduct& p = request.products.at(i);
        line("产品型号: %1", p.model);
        line("产品序列号: %1", p.serial);
        line("产品故障类型: %1", p.faultType);
        line("产品故障现象描述: %1", p.description);
        line("产品购买店铺名称: %1", p.shop);
        line("产品型购买时间: %1", p.purchaseTime);
        line("产品如有更换配件，需要退回旧的维修物料: %1", p.returnParts);
        // value(i) gives an empty list when fewer attachment lists than products were passed, so
        // the line then stays empty.
        line("产品附件: %1", attachments.value(i).join(QStringLiteral("; ")));
        lines << QString();
    }
    lines << QStringLiteral("送修人联系方式:");
    line("用户名: %1", request.contact.userName);
    line("手机: %1", request.contact.mobile);
    line("微信: %1", request.contact.wechat);
    line("QQ: %1", request.contact.qq);
    line("邮箱: %1", QString());
    lines << QStringLiteral("收货人信息:");
    line("收件快递: %1", request.contact.express);
    line("详细地址: %1", request.contact.consignee);
    // Line breaks of a description stay visible in the HTML body.
    for (QString& l : lines)
        l.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return lines.join(QStringLiteral("<br>\r\n"));
}

bool RepairMail::send(const RepairMailAccount& account, const QString& html) {
    if (account.host.isEmpty() || account.recipients.isEmpty()) {
        qDebug() << "邮件发送失败!" << "no mail server or mailbox configured";
        return false;
    }
    // A plain connection; the client upgrades it when the server offers STARTTLS.
    SmtpClient smtp(account.host, account.port, SmtpClient::TcpConnection);
    smtp.setUser(account.user);
    smtp.setPassword(account.password);

    MimeMessage message;
    // Base64 header encoding writes the non-ASCII subject as an encoded word.
    message.setHeaderEncoding(MimePart::Base64);
    message.setSender(EmailAddress(account.user));
    for (const QString& r : account.recipients)
        message.addRecipient(EmailAddress(r), MimeMessage::To);
    message.setSubject(QStringLiteral("Korvex科技"));
    // The part lives on this stack frame and the message does not own it, so it must stay in scope
    // until sendMail returns, as it does here.
    MimeHtml part(html);
    message.addPart(&part);

    bool ok = false;
    if (!smtp.connectToHost())
        qDebug() << "服务器连接失败!";
    else if (!smtp.login())
        qDebug() << "用户登录失败!";
    else if (!smtp.sendMail(message))
        qDebug() << "邮件发送失败!";
    else {
        qDebug() << "邮件发送成功!";
        ok = true;
    }
    // quit runs after every outcome, including a failed connection or login.
    smtp.quit();
    return ok;
}
