#include "OutlinePanel.h"

#include "ReportViewer.h"

#include <QHeaderView>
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
    // The deepest node that starts on the page on show: its page node when
    // the outline has them, which opens its chamber.
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->data(0, kPageRole).toInt() == absolutePageNo - 1 && (!found || (*it)->parent() == found))
            found = *it;
    if (!found || found == currentItem())
        return;
    const QSignalBlocker quiet(this);
    setCurrentItem(found);
    scrollToItem(found);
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
