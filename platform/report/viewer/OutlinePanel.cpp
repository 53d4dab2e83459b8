#include "OutlinePanel.h"

#include "ReportViewer.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <QTreeWidgetItemIterator>

namespace report {

namespace {

constexpr int kPageRole = Qt::UserRole;
constexpr int kYRole = Qt::UserRole + 1;

void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<OutlineNode>& nodes)
{
    for (const OutlineNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.title);
        item->setToolTip(0, node.title);   // the whole name where the panel cuts it
        item->setText(1, QString::number(node.page + 1));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, kPageRole, node.page);
        item->setData(0, kYRole, node.y);
        addNodes(item, tree, node.children);
    }
}

} // namespace

OutlinePanel::OutlinePanel(ReportViewer* viewer, QWidget* parent)
    : QTreeWidget(parent)
    , m_viewer(viewer)
{
    setObjectName(QStringLiteral("OutlinePanel"));
    setColumnCount(2);
    setHeaderLabels({tr("Índice"), tr("Pág.")});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // Out of the window's tab order: the page field stays the first stop.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { jump(item); });
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { jump(item); });
    connect(viewer, &ReportViewer::documentChanged, this, &OutlinePanel::reload);
    connect(viewer, &ReportViewer::pageChanged, this, &OutlinePanel::follow);
}

void OutlinePanel::follow(int absolutePageNo)
{
    const int page = absolutePageNo - 1;
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = topLevelItem(i);
        if (node->data(0, kPageRole).toInt() > page)
            break;
        QTreeWidgetItem* pageNode = nullptr;
        for (int c = 0; c < node->childCount() && !pageNode; ++c)
            if (node->child(c)->data(0, kPageRole).toInt() == page)
                pageNode = node->child(c);
        found = pageNode ? pageNode : node;
        if (pageNode)
            break;
    }
    if (found == currentItem())
        return;
    const QSignalBlocker quiet(this);
    if (!found) {
        setCurrentItem(nullptr);
        clearSelection();
        return;
    }
    setCurrentItem(found);
    scrollToItem(found);
}

int OutlinePanel::fittingWidth() const
{
    // Page nodes sit one indentation deeper than their node.
    int names = 0;
    for (QTreeWidgetItemIterator it(const_cast<OutlinePanel*>(this)); *it; ++it)
        names = std::max(names, fontMetrics().horizontalAdvance((*it)->text(0)) + ((*it)->parent() ? indentation() : 0));
    const int decoration = rootIsDecorated() ? indentation() : 0;
    return decoration + names + 16 + header()->sectionSize(1) + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

void OutlinePanel::reload()
{
    clear();
    if (const Document* doc = m_viewer->document()) {
        addNodes(nullptr, this, doc->outline());
        setRootIsDecorated(false);
        for (int i = 0; i < topLevelItemCount(); ++i)
            if (topLevelItem(i)->childCount() > 0)
                setRootIsDecorated(true);
    }
}

void OutlinePanel::jump(QTreeWidgetItem* item)
{
    if (!item)
        return;
    m_viewer->showPageAt(item->data(0, kPageRole).toInt() + 1, item->data(0, kYRole).toDouble());
}

} // namespace report
