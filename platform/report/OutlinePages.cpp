#include "OutlinePages.h"

#include <algorithm>

namespace report {

void addPageNodes(std::vector<OutlineNode>& outline, int pageCount)
{
    for (size_t i = 0; i < outline.size(); ++i) {
        OutlineNode& node = outline[i];
        int last = node.lastPage;
        if (last < 0) {
            last = pageCount - 1;
            if (i + 1 < outline.size())
                last = std::max(node.page, outline[i + 1].page - 1);
        }
        last = std::min(last, pageCount - 1);
        for (int p = std::max(0, node.page); p <= last; ++p)
            node.children.push_back(OutlineNode{QStringLiteral("Página %1").arg(p + 1), p, 0, {}});
    }
}

} // namespace report
