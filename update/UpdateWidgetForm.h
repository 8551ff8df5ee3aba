#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class SelectUpdateForm;
class ShowGifWidget;

// The firmware-update page of the device page: the transmitter (or RF
// module) panel and the receiver panel, filled from the identity record,
// and the update actions, each modal from start to end.
class UpdateWidgetForm : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWidgetForm(QWidget* parent = nullptr);

    static constexpr int ReceiverCheckMs = 500;
    static constexpr int QueryWaitMs = 2000;
    static constexpr int LinkWaitMs = 10000;
    // The setting that remembers the automatic backup switch.
    static QString autoBackupKey() { return QStringLiteral("update/autoBackupBeforeUpdate"); }

    SelectUpdateForm* selectForm() const { return m_select; }
    // The value label of a panel row (object name, e.g. "txFirmwareValue").
    QLabel* valueLabel(const QString& objectName) const;
    bool autoBackupEnabled() const;
    // The last page message (inforLabel).
    QString information() const;

signals:
    void onSetCurrentIndex01(int index);
    void switchUI();

public slots:
    void onShowWidgetBtn();
    void onGeterWidgetBtn();
    void onMustWidgetBtn();
    void onUpdateBtn();
    void onShowHighBtn();
    // Fills the panels from the identity record (after a query, when shown).
    void refreshPanels();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runTransmitterUpdate(const QString& title, bool withAutoBackup);
    void runReceiverUpdate(int mode);
    // Waits for a worker that holds the link; false (and a tip) when it does not end in time.
    bool linkFree();
    // False (after telling the user) when a receiver is powered.
    bool receiverIsOff();
    // Downloads the files into the file folder and checks each one; false
    // (files removed, user told) unless every file is whole and in bounds.
    bool fetchRelease(const QStringList& urls, const QList<qint64>& limits);
    bool runBackup();
    // Waits for an identity query of its own; false when it did not end.
    bool queryIdentity();
    void notice(const QString& text);
    void setInformation(const QString& text);
    QWidget* dialogParent();
    QGroupBox* makePanel(const QString& objectName, const QString& title,
                         const QList<QPair<QString, QString>>& rows, QPushButton* button);

    QGroupBox* m_sendor;
    QGroupBox* m_others;
    QGroupBox* m_geter;
    QPushButton* m_sendorBtn;
    QPushButton* m_othersBtn;
    QPushButton* m_geterBtn;
    QPushButton* m_refreshBtn;
    QPushButton* m_mustBtn;
    QCheckBox* m_autoBackup;
    QLabel* m_infor;
    SelectUpdateForm* m_select;
    QPointer<ShowGifWidget> m_download;
    QHash<QString, QLabel*> m_values;
};
