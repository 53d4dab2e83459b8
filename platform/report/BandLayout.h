#pragma once
// Lays one band out on its own: where each visible element stands and how
// tall the band grows with its texts. Pure: no page, no document; the caller
// says what each text element prints.

#include "Layout.h"

#include <functional>
#include <vector>

namespace report {

// An element placed in its band: box relative to the band's top-left.
struct Placed {
    const Element* e = nullptr;
    QRectF r;
    QString text;
};

struct BandLayout {
    double height = 0;
    std::vector<Placed> items;      // drawn from the band's top
    std::vector<Placed> anchored;   // drawn from the band's final bottom
    std::vector<const Element*> subReports;
};

// Whether elements of this kind print a text.
bool printsText(ElementKind kind);

using TextOf = std::function<QString(const Element&)>;

// Visible elements in their places, memos grown with their text, siblings
// moved by what they are positioned against grew, bottom-anchored elements at
// the final bottom; sub-reports are listed for the caller to run.
BandLayout layoutBand(const Band& band, const TextOf& textOf);

} // namespace report
