#include "service/PersoonlyClassForm.h"
#include "ui_PersoonlyClassForm.h"

#include "ui/ProcessLauncher.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

PersoonlyClassForm::PersoonlyClassForm(QWidget* parent) : QWidget(parent), ui(new Ui::PersoonlyClassForm) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("KORVEX Assistant"));
    const QStringList titles = {tr("个人资料"), tr("系统版本"), tr("联系我们")};
    for (const QString& title : titles) {
        auto* page = new QWidget(ui->stackedWidget);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(24, 24, 24, 24);
        auto* label = new QLabel(title, page);
        label->setObjectName(QStringLiteral("pageTitleLabel"));
        layout->addWidget(label);
        layout->addStretch();
        ui->stackedWidget->addWidget(page);
    }
    connect(ui->ReturnBtn, &QPushButton::clicked, this, &PersoonlyClassForm::ReturnBtnFun);
    connect(ui->miniBtn, &QPushButton::clicked, this, &PersoonlyClassForm::onMiniBtnFunction);
    connect(ui->canselBtn, &QPushButton::clicked, this, &PersoonlyClassForm::onCanselBtnFunction);
}

PersoonlyClassForm::~PersoonlyClassForm() { delete ui; }

void PersoonlyClassForm::goToPage(int index) {
    if (index >= 0 && index < ui->stackedWidget->count())
        ui->stackedWidget->setCurrentIndex(index);
}

int PersoonlyClassForm::currentPage() const { return ui->stackedWidget->currentIndex(); }

void PersoonlyClassForm::ReturnBtnFun() { emit ReturnSignal(); }

void PersoonlyClassForm::onMiniBtnFunction() { setWindowState(Qt::WindowMinimized); }

void PersoonlyClassForm::onCanselBtnFunction() { ProcessLauncher::instance()->quit(0); }

void PersoonlyClassForm::mousePressEvent(QMouseEvent* event) { m_drag.press(event); }

void PersoonlyClassForm::mouseMoveEvent(QMouseEvent* event) { m_drag.move(this, event); }

void PersoonlyClassForm::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.release();
    QWidget::mouseReleaseEvent(event);
}
