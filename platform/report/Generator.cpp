#include "Generator.h"

#include "ElementValues.h"
#include "NumberFormat.h"
#include "OutlinePages.h"
#include "Pager.h"
#include "SheetRecorder.h"
#include "TextMetrics.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace report {

namespace {

constexpr double kEpsilon = 1e-6;

// Runs the band's event, which may hide it, and says whether it prints.
bool prepared(Band& band)
{
    if (band.beforePrint)
        band.beforePrint();
    return band.visible;
}

// Where a section lays out its bands: its left edge, columns and cursor.
struct Flow {
    const Section* section = nullptr;
    double x0 = 0;
    int col = 0;
    double colTop = 0;       // where the columns start on this page
    double y = 0;            // cursor of the current column (down) or row top (across)
    double rowBottom = 0;    // across: bottom of the current row
    double maxBottom = 0;    // lowest point reached on this page
    double freshY = -1;      // where a fresh page's content starts (after column headers); -1: not fresh
    bool titlePrinted = false;
    // The full-width band printed last, while nothing follows it on its page.
    struct Last {
        int page = -1;
        size_t first = 0, end = 0;
        double y = 0, height = 0;
    } last;
    int columns() const { return std::max(1, section->columns); }
    bool across() const { return section->fill == ColumnFill::AcrossThenDown && columns() > 1; }
};

} // namespace

// The section flow: walks a section's rows, breaks groups, places bands in
// columns and across pages, runs sub-reports, and keeps the outline.
struct Generator::Private {
    Layout& layout;
    Document& doc;
    Generator* q;
    ElementValues values;
    Pager pager;
    // The outline node of each group whose section is running (index in the outline).
    std::unordered_map<const Group*, size_t> openNodes;
    std::optional<SheetRecorder> sheets;
    // Groups under way, outermost first, with the page each started on.
    std::vector<std::pair<const Group*, int>> openGroups;

    Private(Layout& l, Document& d, Generator* g)
        : layout(l), doc(d), q(g), values(g->printDateTime),
          pager(l.report(), d, values,
                Pager::Hooks{[g] {
                                 if (g->beforeBand)
                                     g->beforeBand();
                             },
                             [g](int page) {
                                 if (g->onPagePublished)
                                     g->onPagePublished(page);
                             },
                             [this](double top) { return printContinuedHeaders(top); }})
    {
    }

    // ---- columns and pages ---------------------------------------------

    void printColumnHeader(Flow& f, int col)
    {
        Band* h = f.section->band(BandKind::ColumnHeader);
        if (!h)
            return;
        if (!prepared(*h))
            return;
        const BandLayout bl = pager.layout(*h);
        pager.draw(bl, f.x0 + f.section->columnX(col), f.y);
        if (f.across()) {
            f.rowBottom = std::max(f.rowBottom, f.y + bl.height);
        } else {
            f.y += bl.height;
            f.maxBottom = std::max(f.maxBottom, f.y);
        }
    }

    void printColumnHeaders(Flow& f)
    {
        if (f.across()) {
            f.rowBottom = f.y;
            for (int c = 0; c < f.columns(); ++c)
                printColumnHeader(f, c);
            f.y = f.rowBottom;
            f.maxBottom = std::max(f.maxBottom, f.y);
        } else {
            printColumnHeader(f, f.col);
        }
    }

    void flowNewPage(Flow& f)
    {
        pager.next();
        f.col = 0;
        f.colTop = f.y = f.rowBottom = f.maxBottom = pager.top();
        f.last = {};
        Band* title = f.section->band(BandKind::Title);
        if (title && title->repeatOnNewPage && title->visible && f.titlePrinted) {
            const BandLayout bl = pager.layout(*title);
            pager.draw(bl, f.x0, f.y);
            f.colTop = f.y = f.rowBottom = f.maxBottom = f.y + bl.height;
        }
        printColumnHeaders(f);
        f.freshY = f.y;
    }

    // A new page for `band`; one kept with the band before it takes that
    // band along, unless it is the first on its page.
    void breakBefore(const Band& band, Flow& f)
    {
        const Flow::Last last = f.last;
        const bool carry = band.keepWithPrevious && last.page == pager.page() && last.end == pager.itemCount()
            && last.y > std::max(f.freshY, pager.top()) + kEpsilon;
        std::vector<Primitive> moved;
        if (carry)
            moved = pager.take(last.first);
        flowNewPage(f);
        if (!carry)
            return;
        pager.put(std::move(moved), f.y - last.y);
        f.y += last.height;
        f.maxBottom = std::max(f.maxBottom, f.y);
    }

    // Under the page header: the continued headers of the groups under way
    // since an earlier page.
    double printContinuedHeaders(double top)
    {
        for (const auto& [group, startPage] : openGroups) {
            Band* band = group->continuedHeaderIfAny();
            if (!band || startPage >= pager.page())
                continue;
            if (!prepared(*band))
                continue;
            const BandLayout bl = pager.layout(*band);
            pager.draw(bl, pager.left(), top);
            top += bl.height;
        }
        return top;
    }

    // Nothing laid out on this page yet but its headers: no new page needed.
    bool atFreshPage(const Flow& f) const
    {
        return f.freshY >= 0 && f.y <= f.freshY + kEpsilon;
    }

    void nextColumn(Flow& f)
    {
        if (f.col + 1 >= f.columns()) {
            flowNewPage(f);
            return;
        }
        ++f.col;
        f.y = f.colTop;
        printColumnHeader(f, f.col);
    }

    void endRow(Flow& f)
    {
        if (f.across() && f.col > 0) {
            f.y = f.rowBottom;
            f.col = 0;
        }
    }

    // Lays out one band in the flow's current column (or across the section
    // when `fullWidth`), breaking the column or the page when it does not fit.
    void placeBand(Band& band, Flow& f, bool fullWidth)
    {
        if (q->beforeBand)
            q->beforeBand();
        if (!prepared(band))
            return;
        if (sheets && !band.sheetRows.empty())
            sheets->record(band, [this](const Element& e) { return values.valueOf(e, pager.page()); });
        if (band.newPage) {
            endRow(f);
            if (!atFreshPage(f))
                flowNewPage(f);
        }
        if (!band.outlineTitle.isEmpty())
            doc.outlineRef().push_back(OutlineNode{band.outlineTitle, std::max(0, pager.page()), f.y, {}});
        BandLayout bl = pager.layout(band);
        if (!bl.subReports.empty()) {
            endRow(f);
            placeBandWithSubReports(band, bl, f);
            return;
        }
        const double h = bl.height;
        if (fullWidth || f.columns() == 1) {
            endRow(f);
            // Never break at the top of a page: a band taller than the page is clipped.
            if (f.y + h > pager.bottom() + kEpsilon && f.y > pager.top() + kEpsilon)
                breakBefore(band, f);
            const double x = fullWidth ? f.x0 : f.x0 + f.section->columnX(f.col);
            if (f.y + h > pager.bottom() + kEpsilon) {
                placeOverflowingBand(bl, x, f);
                f.last = {};
                return;
            }
            const size_t first = pager.itemCount();
            pager.draw(bl, x, f.y);
            f.last = Flow::Last{pager.page(), first, pager.itemCount(), f.y, h};
            f.y += h;
            f.maxBottom = std::max(f.maxBottom, f.y);
            return;
        }
        if (!f.across()) {
            if (f.y + h > pager.bottom() + kEpsilon) {
                if (f.y > f.colTop + kEpsilon)
                    nextColumn(f);
                else if (f.colTop > pager.top() + kEpsilon)
                    flowNewPage(f);     // columns that start low: a fresh page has more room
            }
            pager.draw(bl, f.x0 + f.section->columnX(f.col), f.y);
            f.y += h;
            f.maxBottom = std::max(f.maxBottom, std::min(f.y, pager.bottom()));
            return;
        }
        // Across then down: details fill a row of columns; other bands take a row.
        const bool detail = band.kind == BandKind::Detail;
        if (!detail)
            endRow(f);
        if (f.col == 0)
            f.rowBottom = f.y;
        if (f.y + h > pager.bottom() + kEpsilon && f.y > pager.top() + kEpsilon && f.col == 0) {
            flowNewPage(f);
            f.rowBottom = f.y;
        }
        pager.draw(bl, f.x0 + f.section->columnX(f.col), f.y);
        f.rowBottom = std::max(f.rowBottom, f.y + h);
        f.maxBottom = std::max(f.maxBottom, std::min(f.rowBottom, pager.bottom()));
        if (detail && ++f.col < f.columns())
            return;
        f.col = 0;
        f.y = f.rowBottom;
    }

    // A band taller than a whole page: memos go on over the next pages, a
    // line at a time that fits; everything else is cut at the page bottom.
    void placeOverflowingBand(BandLayout& bl, double x, Flow& f)
    {
        struct Rest { Placed placed; QString text; };
        std::vector<Rest> rests;
        for (Placed& p : bl.items) {
            if (p.e->kind != ElementKind::Memo || f.y + p.r.bottom() <= pager.bottom() + kEpsilon)
                continue;
            const double room = pager.bottom() - (f.y + p.r.top());
            const qsizetype fit = room > 0 ? wrappedTextFit(p.text, p.e->font, p.r.width(), room) : 0;
            if (fit >= p.text.size())
                continue;
            rests.push_back(Rest{p, p.text.mid(fit)});
            p.text.truncate(fit);
        }
        pager.draw(bl, x, f.y);
        f.y = pager.bottom();
        while (!rests.empty()) {
            flowNewPage(f);
            const double room = pager.bottom() - f.y;
            double bottom = f.y;
            std::vector<Rest> next;
            for (Rest& r : rests) {
                const qsizetype fit = wrappedTextFit(r.text, r.placed.e->font, r.placed.r.width(), room);
                Placed part = r.placed;
                part.text = r.text.left(fit);
                const double h = std::min(room, wrappedTextHeight(part.text, part.e->font, part.r.width()));
                part.r = QRectF(part.r.left(), 0, part.r.width(), h);
                pager.draw(part, x, f.y);
                bottom = std::max(bottom, f.y + h);
                if (fit < r.text.size())
                    next.push_back(Rest{r.placed, r.text.mid(fit)});
            }
            rests.swap(next);
            f.y = bottom;
        }
        f.maxBottom = std::max(f.maxBottom, f.y);
    }

    // A band holding sub-reports: its own elements print at its top, each
    // sub-report flows from its place (across pages if need be), and
    // bottom-anchored elements follow the last one.
    void placeBandWithSubReports(Band& band, BandLayout& bl, Flow& f)
    {
        std::vector<const Element*> subs = bl.subReports;
        std::stable_sort(subs.begin(), subs.end(),
                         [](const Element* a, const Element* b) { return a->rect.top() < b->rect.top(); });
        double staticBottom = 0;
        for (const Placed& p : bl.items)
            if (!p.e->stretchWithParent)
                staticBottom = std::max(staticBottom, p.r.bottom());
        const double firstTop = subs.front()->rect.top();
        if (f.y + std::max(firstTop, std::min(staticBottom, band.height)) > pager.bottom() + kEpsilon
            && f.y > pager.top() + kEpsilon)
            breakBefore(band, f);
        f.last = {};
        const double bandTop = f.y;
        const int startPage = pager.page();
        const double startContentBottom = pager.bottom();
        // Elements that take the band's final height are drawn once it is
        // known, in their place under the rest.
        const size_t stretchAt = pager.itemCount();
        for (const Placed& p : bl.items)
            if (!p.e->stretchWithParent)
                pager.draw(p, f.x0, bandTop);

        std::unordered_map<const Element*, double> ends;   // end y of each sub-report (on the current page)
        double lastEnd = bandTop;
        double lastNominalBottom = 0;
        for (const Element* sub : subs) {
            double startY;
            if (sub->shiftRelativeTo && ends.count(sub->shiftRelativeTo))
                startY = ends[sub->shiftRelativeTo] + (sub->rect.top() - sub->shiftRelativeTo->rect.bottom());
            else if (pager.page() == startPage)
                startY = bandTop + sub->rect.top();
            else
                startY = lastEnd + std::max(0.0, sub->rect.top() - lastNominalBottom);
            const double endY = runSubReport(*sub, f.x0 + sub->rect.left(), startY);
            ends[sub] = endY;
            lastEnd = pager.page() == startPage ? std::max(lastEnd, endY) : endY;
            lastNominalBottom = std::max(lastNominalBottom, sub->rect.bottom());
        }
        const double trailing = std::max(0.0, band.height - lastNominalBottom);
        double bottom = lastEnd + trailing;
        if (pager.page() == startPage)
            bottom = std::max(bottom, bandTop + (band.canGrow ? std::max(band.height, staticBottom) : band.height));
        drawStretched(bl, f.x0, bandTop, startPage, stretchAt,
                      pager.page() == startPage ? std::min(bottom, startContentBottom) : startContentBottom);
        if (!bl.anchored.empty()) {
            if (bottom > pager.bottom() + kEpsilon) {
                flowNewPage(f);
                bottom = pager.top() + trailing;
            }
            const double dy = bottom - band.height;
            for (const Placed& p : bl.anchored)
                pager.draw(Placed{p.e, p.r.translated(0, -(bl.height - band.height)), p.text}, f.x0, dy);
        }
        if (pager.page() != startPage)
            f.colTop = f.maxBottom = pager.top();
        f.y = std::min(bottom, std::max(pager.bottom(), lastEnd));
        f.maxBottom = std::max(f.maxBottom, f.y);
    }

    // Draws the band-high elements of a band that held sub-reports on the
    // band's first page, at index `at`, reaching down to `bottom`.
    void drawStretched(const BandLayout& bl, double x, double bandTop, int onPage, size_t at, double bottom)
    {
        pager.drawUnder(onPage, at, [&] {
            for (const Placed& p : bl.items) {
                if (!p.e->stretchWithParent)
                    continue;
                Placed stretched = p;
                stretched.r.setBottom(std::max(stretched.r.top(), bottom - bandTop));
                pager.draw(stretched, x, bandTop, bottom);
            }
        });
    }

    // Runs a child section from startY; returns where it ended on the current page.
    double runSubReport(const Element& sub, double x, double startY)
    {
        if (!sub.child)
            return startY;
        Section& child = *sub.child;
        if (startY >= pager.bottom() - kEpsilon) {
            pager.next();
            startY = pager.top();
        }
        if (!sub.keepTogether)
            return runSection(child, x + child.page.margins.left(), startY);

        // Kept together where possible: on the page it starts if it fits there,
        // else on a fresh page if it fits there; a block too tall for any page
        // is not moved, it starts where it is and breaks.
        const Pager::Mark here = pager.mark();
        const size_t outline = doc.outline().size();
        const std::vector<size_t> sheetRows = sheets ? sheets->mark() : std::vector<size_t>();
        const double left = x + child.page.margins.left();
        const auto undo = [&] {
            pager.rollback(here);
            doc.outlineRef().resize(outline);
            if (sheets)
                sheets->rollback(sheetRows);
        };
        const bool atTop = startY <= pager.top() + kEpsilon;
        double end = heldRun(child, left, startY);
        if (pager.page() == here.page || atTop) {
            pager.publishUpTo(pager.page());
            return end;
        }
        // Over more than one page break it cannot fit on a single page.
        if (pager.page() == here.page + 1) {
            undo();
            pager.hold();
            pager.next();
            pager.release();
            const int fresh = pager.page();
            end = heldRun(child, left, pager.top());
            if (pager.page() == fresh) {
                pager.publishUpTo(pager.page());
                return end;
            }
        }
        undo();
        return runSection(child, left, startY);
    }

    // Runs a section with its pages held back, so that it may still be undone.
    double heldRun(Section& child, double x, double startY)
    {
        pager.hold();
        try {
            const double end = runSection(child, x, startY);
            pager.release();
            return end;
        } catch (...) {
            pager.release();
            throw;
        }
    }

    // ---- sections -----------------------------------------------------

    double runSection(Section& s, double x0, double startY, bool runEvent = true)
    {
        if (runEvent && s.beforePrint)
            s.beforePrint();
        Flow f;
        f.section = &s;
        f.x0 = x0;
        f.colTop = f.y = f.rowBottom = f.maxBottom = startY;
        values.resetTotals(s, nullptr);

        if (Band* title = s.band(BandKind::Title))
            placeBand(*title, f, true);
        f.titlePrinted = true;
        f.colTop = f.y;

        Pipeline* p = s.pipeline;
        const int rows = p ? p->recordCount() : 1;
        const bool pageTop = f.y <= pager.top() + kEpsilon;
        if (rows > 0)
            printColumnHeaders(f);
        if (pageTop)
            f.freshY = f.y;

        const auto& groups = s.groups();
        std::vector<QVariant> last(groups.size());
        Band* detail = s.band(BandKind::Detail);
        for (int row = 0; row < rows; ++row) {
            if (p)
                p->moveTo(row);
            size_t breakAt = groups.size();
            for (size_t g = 0; g < groups.size(); ++g) {
                Pipeline* gp = groups[g]->pipeline ? groups[g]->pipeline : p;
                const QVariant v = ElementValues::fieldValue(gp, groups[g]->breakField);
                if (row == 0 || v != last[g]) {
                    breakAt = std::min(breakAt, g);
                }
                last[g] = v;
            }
            if (breakAt < groups.size()) {
                if (row > 0) {
                    p->moveTo(row - 1);
                    for (size_t g = groups.size(); g-- > breakAt;)
                        endGroup(*groups[g], f);
                    p->moveTo(row);
                }
                for (size_t g = breakAt; g < groups.size(); ++g)
                    startGroup(s, *groups[g], f, row == 0);
            }
            values.accumulate(s);
            if (detail)
                placeBand(*detail, f, false);
        }
        if (rows > 0) {
            for (size_t g = groups.size(); g-- > 0;)
                endGroup(*groups[g], f);
            if (Band* cf = s.band(BandKind::ColumnFooter))
                placeBand(*cf, f, false);
        }
        endRow(f);
        f.y = std::max(f.y, f.maxBottom);
        f.col = 0;
        if (Band* summary = s.band(BandKind::Summary))
            placeBand(*summary, f, true);
        endRow(f);
        return std::max(f.y, pager.page() >= 0 ? f.maxBottom : f.y);
    }

    void startGroup(Section& s, Group& g, Flow& f, bool first)
    {
        values.resetTotals(s, &g);
        // The first group follows the title on the page it starts.
        if (g.newPage && !first) {
            endRow(f);
            if (!atFreshPage(f))
                flowNewPage(f);
        }
        openGroups.emplace_back(&g, pager.page());
        if (g.outline) {
            Pipeline* gp = g.pipeline ? g.pipeline : s.pipeline;
            const QString field = g.outlineField.isEmpty() ? g.breakField : g.outlineField;
            doc.outlineRef().push_back(OutlineNode{displayText(ElementValues::fieldValue(gp, field), {}, false), pager.page(), f.y, {}});
            openNodes[&g] = doc.outline().size() - 1;
        }
        placeBand(g.header(), f, false);
    }

    // The group's footer; its outline node covers the pages up to here.
    void endGroup(Group& g, Flow& f)
    {
        placeBand(g.footer(), f, false);
        std::erase_if(openGroups, [&g](const auto& open) { return open.first == &g; });
        const auto it = openNodes.find(&g);
        if (it == openNodes.end())
            return;
        if (it->second < doc.outline().size())
            doc.outlineRef()[it->second].lastPage = pager.page();
        openNodes.erase(it);
    }

    void run()
    {
        Section& main = layout.report();
        if (main.beforePrint)
            main.beforePrint();
        // Sheet columns follow the options as they stand once the report starts.
        if (q->recordSheets)
            sheets.emplace(main, doc.sheetsRef());
        pager.start();
        runSection(main, pager.left(), pager.top(), false);
        pager.finish();
        pager.fillPageTotals();
        const int total = doc.pageCount();
        if (layout.outlinePageNodes)
            addPageNodes(doc.outlineRef(), total);
        pager.publishUpTo(total);
    }
};

Generator::Generator(Layout& layout, Document& document) : d(std::make_unique<Private>(layout, document, this)) {}
Generator::~Generator() = default;

void Generator::run()
{
    d->run();
}

} // namespace report
