#pragma once

#include "net/RepairRequest.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sender's contact data and the consignee of a repair request, with the
// buttons that add or delete products and submit the request.
class SelectProductForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int MessageMs = 3000;

    explicit SelectProductForm(QWidget* parent = nullptr);

    RepairContact contact() const;
    // While a submission runs the submit button stays disabled.
    void setSubmitting(bool submitting);
    void showSuccess();
    void clearContact();

signals:
    void addProduct();
    void deleteProduct();
    void commitProduct();
    void clearItem();

public slots:
    void addBtnFun();
    void deleteBtnFun();
    void commitBtnFun();
    void onLookSerivesBtn();
    void showInfoLable(QString str);
    void handleTimeout();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QLineEdit* m_user;
    QLineEdit* m_mobile;
    QLineEdit* m_wechat;
    QLineEdit* m_qq;
    QComboBox* m_express;
    QLineEdit* m_consignee;
    QCheckBox* m_policy;
    QPushButton* m_addBtn;
    QPushButton* m_deleteBtn;
    QPushButton* m_commitBtn;
    QPushButton* m_policyBtn;
    QLabel* m_inforLabel;
    QLabel* m_sucessLabel;
    int m_timerId = 0;
};
