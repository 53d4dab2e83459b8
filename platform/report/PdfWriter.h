#pragma once
// The page model drawn as a PDF file, without a painter: page contents are
// written straight from the primitives (a grid row's texts as one glyph
// string), on as many threads as the machine has, and the bookmarks go in
// with the pages.

#include "PageModel.h"

class QIODevice;

namespace report {

// Writes `document` onto `out`: its pages at their sizes, the faces drawn
// with embedded as subsets, its pictures once each, its outline as
// bookmarks and its title. A device that refuses bytes throws ReportError
// with the device's reason.
void writePdfDocument(const Document& document, QIODevice& out);

} // namespace report
