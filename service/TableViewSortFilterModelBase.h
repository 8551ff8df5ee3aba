#pragma once

#include <QSortFilterProxyModel>
#include <QString>

// Filters a tree by a search text: a row stays when its own text, an
// ancestor's or a descendant's contains the text (case-insensitive, taken
// literally, so "C++" or "(" find what they say). An empty text keeps all.
class TableViewSortFilterModelBase : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TableViewSortFilterModelBase(QObject* parent = nullptr);

    void setSearchText(const QString& text);
    QString searchText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool matches(const QModelIndex& sourceIndex) const;

    QString m_text;
};
