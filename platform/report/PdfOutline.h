#pragma once
// Adds the document's outline to a PDF as bookmarks: QPdfWriter has no
// outline API, so the finished file is rewritten through qpdf.

#include "PageModel.h"

#include <QByteArray>
#include <QIODevice>
#include <vector>

namespace report {

// Returns `pdf` with an /Outlines tree, one bookmark per node (nested), each
// pointing at its page and height. An empty outline returns `pdf` unchanged.
// Throws ReportError when the PDF cannot be read or written.
QByteArray withPdfOutline(const QByteArray& pdf, const std::vector<OutlineNode>& outline);

// One PDF of the pages of `parts`, in order, with the outline added as above
// (page numbers count over all parts). A single part with no outline comes
// back unchanged. Throws ReportError when a part cannot be read or the result
// cannot be written.
QByteArray joinedPdfWithOutline(const std::vector<QByteArray>& parts, const std::vector<OutlineNode>& outline);

// The same, written onto `out` as it is produced (no copy of the whole file
// in memory). A device that refuses bytes throws ReportError with its
// errorString().
void writeJoinedPdf(const std::vector<QByteArray>& parts, const std::vector<OutlineNode>& outline, QIODevice& out);

} // namespace report
