#pragma once
// The standard data-aware grid: a table view whose "selected column" the
// forms move with Enter. Other grids (the search dialog's tick grid) are
// plain views and are not treated as this one.

#include <QTableView>

namespace widgets {

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    // Column of the current cell among all columns, -1 when none.
    int selectedIndex() const;
    void setSelectedIndex(int column);
    // One visible column to the right; from the last back to the first.
    void selectNextColumn();

signals:
    void titleClicked(int column);

private:
    int m_selectedColumn = 0;   // kept while the grid has no rows
};

} // namespace widgets
