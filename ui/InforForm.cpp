/*
 * Builds the frameless, application-modal agreement dialog: a title bar with two tab-like buttons
 * and a close button, a text browser, a note, and disagree/agree buttons. Both texts are held in
 * m_texts and shown one at a time through showText, which also keeps each button's `selected`
 * style property in step with m_current. Agree accepts the dialog; disagree and close reject it,
 * so the caller reads the answer from exec(). The dialog centres itself on its owner each time it
 * is shown and is moved by dragging through WindowDrag.
 */
#include "ui/InforForm.h"

#include "ui/PictureButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

InforForm::InforForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("InforForm"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("KORVEX Assistant"));
    resize(600, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(40);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(16, 0, 8, 0);
    m_policyBtn = new QPushButton(tr("隐私政策"), titleBar);
    m_policyBtn->setObjectName(QStringLiteral("policyBtn"));
    m_termsBtn = new QPushButton(tr("服务条款"), titleBar);
    m_termsBtn->setObjectName(QStringLiteral("termsBtn"));
    QPushButton* closeBtn = PictureButton::createTitleButton(PictureButton::TitleLook::CloseOnDark,
                                                             QStringLiteral("closeBtn"), tr("关闭"), titleBar);
    for (QPushButton* b : {m_policyBtn, m_termsBtn})
        b->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(m_policyBtn);
    titleRow->addWidget(m_termsBtn);
    titleRow->addStretch();
    titleRow->addWidget(closeBtn);
    layout->addWidget(titleBar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("textBrowser"));
    // The browser does not follow a clicked anchor itself, so a click cannot replace the shown
    // text.
    m_browser->setOpenLinks(false);
    body->addWidget(m_browser, 1);
    auto* note = new QLabel(tr("如不同意以上协议，软件将无法提供服务"), this);
    note->setObjectName(QStringLiteral("noteLabel"));
    note->setWordWrap(true);
    body->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* disagree = new QPushButton(tr("不同意"), this);
    disagree->setObjectName(QStringLiteral("disagreeBtn"));
    auto* agree = new QPushButton(tr("同意"), this);
    agree->setObjectName(QStringLiteral("agreeBtn"));
    for (QPushButton* b : {disagree, agree})
        b->setCursor(Qt::PointingHandCursor);
    buttons->addStretch();
    buttons->addWidget(disagree);
    buttons->addWidget(agree);
    body->addLayout(buttons);
    layout->addLayout(body);

    connect(agree, &QPushButton::clicked, this, &QDialog::accept);
    connect(disagree, &QPushButton::clicked, this, &QDialog::reject);
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_policyBtn, &QPushButton::clicked, this, &InforForm::showPolicy);
    connect(m_termsBtn, &QPushButton::clicked, this, &InforForm::showTerms);
    // Selects the policy from the start, so its button is marked even before setTexts supplies any
    // text; until then the browser is empty.
    showText(0);
}

void InforForm::setTexts(const QString& privacyPolicy, const QString& termsOfService) {
    m_texts[0] = privacyPolicy;
    m_texts[1] = termsOfService;
    // Keeps whichever text the user was reading rather than jumping back to the policy.
    showText(m_current);
}

void InforForm::showPolicy() { showText(0); }

void InforForm::showTerms() { showText(1); }

// index must be 0 or 1; every caller passes one of these or m_current.
void InforForm::showText(int index) {
    m_current = index;
    // The texts come from a downloaded file: shown as plain text, never as markup.
    m_browser->setPlainText(m_texts[index]);
    m_policyBtn->setProperty("selected", index == 0);
    m_termsBtn->setProperty("selected", index == 1);
    // A changed dynamic property does not restyle the widget by itself. Unpolish and polish make
    // the style sheet read `selected` again.
    for (QPushButton* b : {m_policyBtn, m_termsBtn}) {
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

void InforForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // On the screen of the window that opened it.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = owner ? owner->frameGeometry()
                             : (screen() ? screen()->availableGeometry() : QRect(0, 0, width(), height()));
    // Centres on that area. An owner at (100,100) sized 1016×626 has centre (607,412), and this
    // 600×480 dialog's rect centre is (299,239), so the dialog moves to (308,173).
    move(area.center() - rect().center());
}

void InforForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void InforForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

void InforForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    // Only the release is also handed to QDialog; press and move go to WindowDrag alone.
    QDialog::mouseReleaseEvent(event);
}
