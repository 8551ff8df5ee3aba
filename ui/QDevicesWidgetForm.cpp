#include "ui/QDevicesWidgetForm.h"
#include "ui_QDevicesWidgetForm.h"

#include "update/UpdateWidgetForm.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

QDevicesWidgetForm::QDevicesWidgetForm(QWidget* parent) : QWidget(parent), ui(new Ui::QDevicesWidgetForm) {
    ui->setupUi(this);
    m_update = new UpdateWidgetForm(ui->stackedWidget);
    ui->stackedWidget->addWidget(m_update);
    connect(m_update, &UpdateWidgetForm::onSetCurrentIndex01, this, &QDevicesWidgetForm::onSetQDevicesWidget);
    connect(m_update, &UpdateWidgetForm::switchUI, this, &QDevicesWidgetForm::onSwitchUI);
    const QStringList inner = {QStringLiteral("OutputStartForm"), QStringLiteral("InputStartWidget"),
                               QStringLiteral("OutPutWidgetForm"), QStringLiteral("InputShowListForm")};
    for (const QString& name : inner) {
        auto* page = new QWidget(ui->stackedWidget);
        page->setObjectName(name);
        ui->stackedWidget->addWidget(page);
    }
    QPushButton* buttons[] = {ui->pushButton01, ui->pushButton02, ui->pushButton03};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setProperty("name", i);
        connect(buttons[i], &QPushButton::clicked, this, &QDevicesWidgetForm::onGoToPage);
    }
    resetButtons(0);
}

QDevicesWidgetForm::~QDevicesWidgetForm() { delete ui; }

int QDevicesWidgetForm::currentInnerPage() const { return ui->stackedWidget->currentIndex(); }

void QDevicesWidgetForm::highlight(int index) {
    QPushButton* buttons[] = {ui->pushButton01, ui->pushButton02, ui->pushButton03};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setProperty("selected", i == index);
        buttons[i]->style()->unpolish(buttons[i]);
        buttons[i]->style()->polish(buttons[i]);
    }
}

void QDevicesWidgetForm::resetButtons(int index) {
    if (index == 0 || index == 100) {
        highlight(index == 0 ? 0 : -1);
        ui->stackedWidget->setCurrentIndex(0);
        return;
    }
    ui->stackedWidget->setCurrentIndex(index);
}

void QDevicesWidgetForm::stepBack() {
    const int current = ui->stackedWidget->currentIndex();
    if (current == 4)
        ui->stackedWidget->setCurrentIndex(2);
    else if (current == 3)
        ui->stackedWidget->setCurrentIndex(1);
}

void QDevicesWidgetForm::refreshUpdatePage() { m_update->refreshPanels(); }

void QDevicesWidgetForm::onGoToPage() {
    const QVariant name = sender() ? sender()->property("name") : QVariant();
    bool ok = false;
    const int index = name.toInt(&ok);
    if (!name.isValid() || !ok)
        return;
    highlight(index);
    ui->stackedWidget->setCurrentIndex(index);
}

void QDevicesWidgetForm::onSetQDevicesWidget(int index) { resetButtons(index); }

void QDevicesWidgetForm::onInitBtn(QString file, QString expor, QString impor) {
    Q_UNUSED(file);
    ui->pushButton02->setVisible(expor == QLatin1String("1"));
    ui->pushButton03->setVisible(impor == QLatin1String("1"));
}

void QDevicesWidgetForm::onSwitchUI() {}
