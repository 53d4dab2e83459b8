#include "DBGrid.h"

#include <QHeaderView>

namespace widgets {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::titleClicked);
}

int DBGrid::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.column();
    return model() && model()->columnCount() > 0 ? m_selectedColumn : -1;
}

void DBGrid::setSelectedIndex(int column)
{
    m_selectedColumn = column;
    if (!model() || model()->rowCount() == 0)
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    setCurrentIndex(model()->index(row, column));
}

void DBGrid::selectNextColumn()
{
    if (!model())
        return;
    const int count = model()->columnCount();
    if (count == 0)
        return;
    int column = selectedIndex();
    for (int step = 0; step < count; ++step) {
        column = (column + 1) % count;
        if (!isColumnHidden(column))
            break;
    }
    setSelectedIndex(column);
}

} // namespace widgets

#include "moc_DBGrid.cpp"
