#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
struct PictureEntry;

// Contact us: heading, text and two text columns from the promotion
// catalogue, the code pictures and photos it lists. Clicking a picture opens
// its link in the desktop's handler, and only when it is an http or https
// address.
class Widget04Form : public QWidget {
    Q_OBJECT
public:
    explicit Widget04Form(QWidget* parent = nullptr);

    // Rebuilds the page from the store (after the catalogues were loaded).
    void refresh();
    QList<QPushButton*> codeButtons() const { return m_codes; }
    QList<QPushButton*> photoButtons() const { return m_photos; }

    // True when the link may be handed to the desktop.
    static bool isOpenableLink(const QString& link);

public slots:
    void onDealBtnFun();
    void onDealBtnFun01();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openLink(const QList<PictureEntry>& entries);
    QPushButton* pictureButton(const PictureEntry& entry, int index, int size);

    QLabel* m_title;
    QLabel* m_content;
    QLabel* m_left;
    QLabel* m_right;
    QWidget* m_codeRow;
    QWidget* m_photoRow;
    QList<QPushButton*> m_codes;
    QList<QPushButton*> m_photos;
};
