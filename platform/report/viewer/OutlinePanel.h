#pragma once
// The document's outline (one node per group, e.g. per chamber) as a tree;
// choosing a node shows its page in the viewer.

#include <QTreeWidget>

namespace report {

class ReportViewer;

class OutlinePanel : public QTreeWidget {
    Q_OBJECT
public:
    explicit OutlinePanel(ReportViewer* viewer, QWidget* parent = nullptr);

    // Rebuilds the tree from the viewer's document.
    void reload();
    // The width that shows every node's whole title and page number.
    int fittingWidth() const;

private:
    void jump(QTreeWidgetItem* item);
    // Marks the node of the page on show: the page node of the first node
    // that covers it, else the last node that started before it.
    void follow(int absolutePageNo);

    ReportViewer* m_viewer;
};

} // namespace report
