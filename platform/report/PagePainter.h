#pragma once
// Draws the pages of a document with a QPainter: the one painter behind the
// screen, the printer and the page images.

#include "PageModel.h"

#include <memory>

class QPainter;

namespace report {

// Draws one page of a document at the painter's current transform, where one
// millimetre is `scale` device units. The same function serves every device.
void paintPage(QPainter& painter, const Page& page, double scale);

// Fonts prepared for painting, kept across the pages of one job on one
// thread: a job of many pages passes one to each paintPage.
class PaintFonts {
public:
    PaintFonts();
    ~PaintFonts();
    PaintFonts(const PaintFonts&) = delete;
    PaintFonts& operator=(const PaintFonts&) = delete;
    struct Private;
    std::unique_ptr<Private> d;
};
void paintPage(QPainter& painter, const Page& page, double scale, PaintFonts& fonts);

} // namespace report
