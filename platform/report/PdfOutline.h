#pragma once
// Adds the document's outline to a PDF as bookmarks: QPdfWriter has no
// outline API, so the finished file is rewritten through qpdf.

#include "PageModel.h"

#include <QByteArray>
#include <vector>

namespace report {

// Returns `pdf` with an /Outlines tree, one bookmark per node (nested), each
// pointing at its page and height. An empty outline returns `pdf` unchanged.
// Throws ReportError when the PDF cannot be read or written.
QByteArray withPdfOutline(const QByteArray& pdf, const std::vector<OutlineNode>& outline);

} // namespace report
