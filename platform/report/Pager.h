#pragma once
// The pages of a document as a report's flow fills them: opens each page with
// its page header, owns where the page's body ends above the page footer,
// closes the page with its footer, puts placed elements on it as primitives,
// and publishes pages once nothing can move them any more.

#include "BandLayout.h"
#include "PrimitiveMaker.h"

#include <functional>

namespace report {

class ElementValues;

class Pager {
public:
    struct Hooks {
        std::function<void()> beforeBand;          // before each band (may throw to cancel)
        std::function<void(int page)> published;   // a page is final
        // Draws what goes under the page header; returns where the body starts.
        std::function<double(double top)> pageTop;
    };

    Pager(const Section& report, Document& doc, const ElementValues& values, Hooks hooks);

    int page() const { return m_page; }
    double top() const { return m_top; }           // where the body starts, under the page header
    double bottom() const { return m_bottom; }     // where it ends, above the page footer
    double left() const;

    // A new page with its page header.
    void start();
    // The page footer, then the page is published.
    void finish();
    // finish() then start().
    void next();

    // The text an element prints on the current page.
    QString textOf(const Element& e) const;
    BandLayout layout(const Band& band) const;

    // Draws a placed element or a band `x`, `y` from the page's corner, cut at
    // `clipBottom` (by default the body's bottom).
    void draw(const Placed& p, double x, double y, double clipBottom);
    void draw(const Placed& p, double x, double y) { draw(p, x, y, m_bottom); }
    void draw(const BandLayout& band, double x, double y) { draw(band, x, y, m_bottom); }
    void draw(const BandLayout& band, double x, double y, double clipBottom);
    // Runs `drawing` on page `onPage` and puts what it drew at item `at`,
    // under what was drawn there after it.
    void drawUnder(int onPage, size_t at, const std::function<void()>& drawing);
    size_t itemCount() const;
    // Takes the current page's items from index `from` off the page, to put
    // them back moved down by `dy` (on another page).
    std::vector<Primitive> take(size_t from);
    void put(std::vector<Primitive> items, double dy);

    // Where the pages stand, to go back to when a block that must stay
    // together does not fit.
    struct Mark {
        int pages = 0;
        int page = 0;
        size_t items = 0;
        double top = 0;
    };
    Mark mark() const;
    void rollback(const Mark& mark);

    // While held, no page is published: what is laid out may still move.
    void hold() { ++m_held; }
    void release() { --m_held; }
    void publishUpTo(int pages);

    // Fills every page total once the page count is known.
    void fillPageTotals();

private:
    double bodyBottom() const;

    const Section& m_report;
    Document& m_doc;
    const ElementValues& m_values;
    Hooks m_hooks;
    PrimitiveMaker m_primitives;
    int m_page = -1;
    double m_top = 0;
    double m_bottom = 0;
    int m_published = 0;
    int m_held = 0;
};

} // namespace report
