#pragma once
// Page nodes of a document's outline: under each top-level node, one
// "Página n" node for every page that node covers.

#include "PageModel.h"

namespace report {

// A node covers its pages from `page` to `lastPage`; a node whose last page
// is not known runs up to the page before the next node starts (or to the
// last page). Pages no node covers get no node.
void addPageNodes(std::vector<OutlineNode>& outline, int pageCount);

} // namespace report
