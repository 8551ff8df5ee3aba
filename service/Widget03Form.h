#pragma once

#include <QWidget>

class QLabel;

// System version: the program's one version number.
class Widget03Form : public QWidget {
    Q_OBJECT
public:
    explicit Widget03Form(QWidget* parent = nullptr);
    QString versionText() const;

private:
    QLabel* m_version;
};
