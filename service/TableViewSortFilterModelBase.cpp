/*
 * Filters rows by a case-insensitive substring of their display text. A row stays if the text is
 * empty, if any ancestor matches, if its key column (or any column when the key is negative)
 * matches, or if any descendant row would stay, so each match keeps its whole path visible.
 */
#include "service/TableViewSortFilterModelBase.h"

TableViewSortFilterModelBase::TableViewSortFilterModelBase(QObject* parent) : QSortFilterProxyModel(parent) {}

void TableViewSortFilterModelBase::setSearchText(const QString& text) {
    m_text = text;
    // invalidateFilter makes the proxy run filterAcceptsRow again for the new text.
    invalidateFilter();
}

bool TableViewSortFilterModelBase::matches(const QModelIndex& sourceIndex) const {
    return sourceIndex.data(Qt::DisplayRole).toString().contains(m_text, Qt::CaseInsensitive);
}

bool TableViewSortFilterModelBase::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QAbstractItemModel* model = sourceModel();
    // With no source model every row is refused.
    if (!model)
        return false;
    if (m_text.isEmpty())
        return true;
    for (QModelIndex ancestor = sourceParent; ancestor.isValid(); ancestor = ancestor.parent())
        if (matches(ancestor))
            return true;
    const int key = filterKeyColumn();
    const int columns = model->columnCount(sourceParent);
    for (int column = 0; column < columns; ++column) {
        if (key >= 0 && column != key)
            continue;
        if (matches(model->index(sourceRow, column, sourceParent)))
            return true;
    }
    const QModelIndex row = model->index(sourceRow, 0, sourceParent);
    const int children = model->rowCount(row);
    for (int child = 0; child < children; ++child)
        if (filterAcceptsRow(child, row))
            return true;
    return false;
}

bool TableViewSortFilterModelBase::filterAcceptsColumn(int, const QModelIndex&) const { return true; }

bool TableViewSortFilterModelBase::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return QSortFilterProxyModel::lessThan(left, right);
}
