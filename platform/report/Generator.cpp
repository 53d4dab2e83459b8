#include "Generator.h"

#include "NumberFormat.h"
#include "OutlinePages.h"
#include "PrimitiveMaker.h"
#include "SheetRecorder.h"
#include "TextMetrics.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace report {

namespace {

constexpr double kEpsilon = 1e-6;

bool isText(ElementKind k)
{
    return k == ElementKind::Label || k == ElementKind::DataText || k == ElementKind::Memo
        || k == ElementKind::Calc || k == ElementKind::SystemVariable;
}

// An element placed in its band: rect relative to the band's top-left.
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
    int columns() const { return std::max(1, section->columns); }
    bool across() const { return section->fill == ColumnFill::AcrossThenDown && columns() > 1; }
};

struct Patch {
    int page;
    size_t item;
    const Element* e;
};

} // namespace

struct Generator::Private {
    Layout& layout;
    Document& doc;
    Generator* q;
    const Section& root;

    int page = -1;
    double contentTop = 0;
    double contentBottom = 0;
    int published = 0;
    int tentative = 0;
    std::vector<Patch> patches;
    std::unordered_map<const Element*, double> calcValues;
    std::unordered_map<const Section*, std::vector<const Element*>> calcsBySection;
    // The outline node of each group whose section is running (index in the outline).
    std::unordered_map<const Group*, size_t> openNodes;
    std::optional<SheetRecorder> sheets;
    PrimitiveMaker primitives;

    Private(Layout& l, Document& d, Generator* g) : layout(l), doc(d), q(g), root(l.report()) {}

    // ---- values -------------------------------------------------------

    static QVariant fieldValue(Pipeline* p, const QString& field)
    {
        if (!p)
            return {};
        const int row = p->currentRow();
        if (row < 0 || row >= p->recordCount())
            return {};
        return p->value(row, p->fieldIndex(field));
    }

    QString systemText(const Element& e, int pageIndex, int total) const
    {
        switch (e.variable) {
        case SystemVariableKind::PrintDateTime:
            return q->printDateTime.toString(e.displayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                                        : e.displayFormat);
        case SystemVariableKind::PageNumber:
            return QString::number(pageIndex + 1);
        case SystemVariableKind::PageCount:
            return total < 0 ? QStringLiteral("?") : QString::number(total);
        case SystemVariableKind::PageNofM: {
            const QString fmt = e.displayFormat.isEmpty() ? QStringLiteral("Página %1 de %2") : e.displayFormat;
            return QString(fmt).replace(QLatin1String("%1"), QString::number(pageIndex + 1))
                .replace(QLatin1String("%2"), total < 0 ? QStringLiteral("?") : QString::number(total));
        }
        }
        return {};
    }

    QString textOf(const Element& e) const
    {
        switch (e.kind) {
        case ElementKind::Label:
            return e.text;
        case ElementKind::DataText:
        case ElementKind::Memo:
            return displayText(fieldValue(e.pipeline, e.field), e.displayFormat, e.blankWhenZero);
        case ElementKind::Calc: {
            const auto it = calcValues.find(&e);
            return displayText(it == calcValues.end() ? 0.0 : it->second, e.displayFormat, e.blankWhenZero);
        }
        case ElementKind::SystemVariable:
            return systemText(e, page, -1);
        default:
            return {};
        }
    }

    // An element's value as it prints, for a sheet: totals as numbers.
    QVariant valueOf(const Element& e) const
    {
        switch (e.kind) {
        case ElementKind::DataText:
        case ElementKind::Memo:
            return fieldValue(e.pipeline, e.field);
        case ElementKind::Calc: {
            const auto it = calcValues.find(&e);
            return it == calcValues.end() ? 0.0 : it->second;
        }
        default:
            return textOf(e);
        }
    }

    // ---- calculated totals --------------------------------------------

    const std::vector<const Element*>& calcsOf(const Section& s)
    {
        auto it = calcsBySection.find(&s);
        if (it != calcsBySection.end())
            return it->second;
        std::vector<const Element*> found;
        std::function<void(const ElementContainer&)> scan = [&](const ElementContainer& c) {
            for (const auto& e : c.elements()) {
                if (e->kind == ElementKind::Calc)
                    found.push_back(e.get());
                if (e->kind != ElementKind::SubReport)
                    scan(*e);
            }
        };
        s.forEachBand([&](const Band& b) { scan(b); });
        return calcsBySection.emplace(&s, std::move(found)).first->second;
    }

    void resetCalcs(const Section& s, const Group* group)
    {
        for (const Element* c : calcsOf(s))
            if (!group || c->resetGroup == group)
                calcValues[c] = 0;
    }

    void accumulate(const Section& s)
    {
        for (const Element* c : calcsOf(s)) {
            Pipeline* p = c->pipeline ? c->pipeline : s.pipeline;
            const QVariant v = fieldValue(p, c->field);
            double& total = calcValues[c];
            if (c->calc == CalcKind::Count) {
                if (!v.isNull() && v.isValid())
                    total += 1;
            } else {
                total += v.toDouble();
            }
        }
    }

    // ---- band layout --------------------------------------------------

    using Growth = std::unordered_map<const Element*, double>;

    // Places one element (and what a region holds) `dy` below its layout place.
    void collectOne(const Element& e, double dy, std::vector<Placed>& out, BandLayout& bl, Growth& growth,
                    double& bottom)
    {
        double top = e.rect.top() + dy;
        if (e.shiftRelativeTo) {
            const auto it = growth.find(e.shiftRelativeTo);
            if (it != growth.end())
                top += it->second;
        }
        double h = e.rect.height();
        Placed p{&e, {}, {}};
        if (isText(e.kind)) {
            p.text = textOf(e);
            if (e.stretch)
                h = std::max(h, wrappedTextHeight(p.text, e.font, e.rect.width()));
        }
        const size_t index = out.size();
        out.push_back(std::move(p));
        if (e.kind == ElementKind::Region) {
            double childBottom = top + h;
            collect(e, top - e.rect.top(), out, bl, growth, childBottom, nullptr);
            h = std::max(h, childBottom - top);
        }
        out[index].r = QRectF(e.rect.left(), top, e.rect.width(), h);
        growth[&e] = top + h - e.rect.bottom();
        // A band grows by what its elements grew: the space under them stays.
        bottom = std::max(bottom, top + h + std::max(0.0, bandHeight - e.rect.bottom()));
    }

    // Visible elements of a container; sub-reports and (at band level)
    // bottom-anchored elements are set aside for the caller.
    void collect(const ElementContainer& c, double dy, std::vector<Placed>& out, BandLayout& bl, Growth& growth,
                 double& bottom, std::vector<const Element*>* anchored)
    {
        for (const auto& ep : c.elements()) {
            const Element& e = *ep;
            if (!e.visible)
                continue;
            if (e.kind == ElementKind::SubReport) {
                bl.subReports.push_back(&e);
                continue;
            }
            if (e.anchorBottom && anchored) {
                anchored->push_back(&e);
                continue;
            }
            collectOne(e, dy, out, bl, growth, bottom);
        }
    }

    double bandHeight = 0;   // nominal height of the band being laid out

    BandLayout layoutBand(const Band& band)
    {
        bandHeight = band.height;
        BandLayout bl;
        Growth growth;
        double bottom = 0;
        std::vector<const Element*> anchored;
        collect(band, 0, bl.items, bl, growth, bottom, &anchored);
        bl.height = band.canGrow ? std::max(band.height, bottom) : band.height;
        // Bottom-anchored elements keep their distance to the final bottom.
        double ignored = 0;
        for (const Element* e : anchored)
            collectOne(*e, bl.height - band.height, bl.anchored, bl, growth, ignored);
        for (Placed& p : bl.items)
            if (p.e->stretchWithParent)
                p.r.setBottom(std::max(p.r.top(), bl.height));
        return bl;
    }

    // ---- primitives ---------------------------------------------------

    void emitPlaced(const Placed& p, double x, double y, double clipBottom)
    {
        Primitive prim;
        if (!primitives.make(*p.e, p.r.translated(x, y), p.text, clipBottom, prim))
            return;
        Page& pg = doc.pageRef(page);
        if (prim.style().pageTotal)
            patches.push_back(Patch{page, pg.items.size(), p.e});
        pg.items.push_back(std::move(prim));
    }

    void emitBand(const BandLayout& bl, double x, double y, double clipBottom)
    {
        for (const Placed& p : bl.items)
            emitPlaced(p, x, y, clipBottom);
        for (const Placed& p : bl.anchored)
            emitPlaced(p, x, y, clipBottom);
    }

    // ---- pages --------------------------------------------------------

    double pageLeft() const { return root.page.margins.left(); }

    void startPage()
    {
        if (q->beforeBand)
            q->beforeBand();
        doc.appendPage(root.page.paper);
        page = doc.pageCount() - 1;
        contentTop = root.page.margins.top();
        contentBottom = bodyBottom();
        if (Band* header = root.band(BandKind::PageHeader)) {
            if (header->beforePrint)
                header->beforePrint();
            if (header->visible) {
                const BandLayout bl = layoutBand(*header);
                emitBand(bl, pageLeft(), contentTop, contentBottom);
                contentTop += bl.height;
            }
        }
        // The footer may have been hidden or shown by the header's rule.
        contentBottom = bodyBottom();
    }

    // Where the page's body ends: above the page footer when it shows.
    double bodyBottom() const
    {
        const Band* footer = root.band(BandKind::PageFooter);
        return root.page.paper.height() - root.page.margins.bottom() - (footer && footer->visible ? footer->height : 0);
    }

    void finishPage()
    {
        if (Band* footer = root.band(BandKind::PageFooter)) {
            if (footer->beforePrint)
                footer->beforePrint();
            if (footer->visible) {
                const BandLayout bl = layoutBand(*footer);
                const double top = root.page.paper.height() - root.page.margins.bottom() - footer->height;
                emitBand(bl, pageLeft(), top, root.page.paper.height());
            }
        }
        doc.pageRef(page).items.shrink_to_fit();
        publishFinished(page + 1);
    }

    void publishFinished(int upTo)
    {
        if (tentative > 0)
            return;
        while (published < upTo) {
            const int i = published++;
            if (q->onPagePublished)
                q->onPagePublished(i);
        }
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // ---- flows --------------------------------------------------------

    void printColumnHeader(Flow& f, int col)
    {
        Band* h = f.section->band(BandKind::ColumnHeader);
        if (!h)
            return;
        if (h->beforePrint)
            h->beforePrint();
        if (!h->visible)
            return;
        const BandLayout bl = layoutBand(*h);
        emitBand(bl, f.x0 + f.section->columnX(col), f.y, contentBottom);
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
        newPage();
        f.col = 0;
        f.colTop = f.y = f.rowBottom = f.maxBottom = contentTop;
        printColumnHeaders(f);
        f.freshY = f.y;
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
        if (band.beforePrint)
            band.beforePrint();
        if (!band.visible)
            return;
        if (sheets && !band.sheetRows.empty())
            sheets->record(band, [this](const Element& e) { return valueOf(e); });
        if (band.newPage) {
            endRow(f);
            if (!atFreshPage(f))
                flowNewPage(f);
        }
        BandLayout bl = layoutBand(band);
        if (!bl.subReports.empty()) {
            endRow(f);
            placeBandWithSubReports(band, bl, f);
            return;
        }
        const double h = bl.height;
        if (fullWidth || f.columns() == 1) {
            endRow(f);
            // Never break at the top of a page: a band taller than the page is clipped.
            if (f.y + h > contentBottom + kEpsilon && f.y > contentTop + kEpsilon)
                flowNewPage(f);
            const double x = fullWidth ? f.x0 : f.x0 + f.section->columnX(f.col);
            if (f.y + h > contentBottom + kEpsilon) {
                placeOverflowingBand(bl, x, f);
                return;
            }
            emitBand(bl, x, f.y, contentBottom);
            f.y += h;
            f.maxBottom = std::max(f.maxBottom, f.y);
            return;
        }
        if (!f.across()) {
            if (f.y + h > contentBottom + kEpsilon) {
                if (f.y > f.colTop + kEpsilon)
                    nextColumn(f);
                else if (f.colTop > contentTop + kEpsilon)
                    flowNewPage(f);     // columns that start low: a fresh page has more room
            }
            emitBand(bl, f.x0 + f.section->columnX(f.col), f.y, contentBottom);
            f.y += h;
            f.maxBottom = std::max(f.maxBottom, std::min(f.y, contentBottom));
            return;
        }
        // Across then down: details fill a row of columns; other bands take a row.
        const bool detail = band.kind == BandKind::Detail;
        if (!detail)
            endRow(f);
        if (f.col == 0)
            f.rowBottom = f.y;
        if (f.y + h > contentBottom + kEpsilon && f.y > contentTop + kEpsilon && f.col == 0) {
            flowNewPage(f);
            f.rowBottom = f.y;
        }
        emitBand(bl, f.x0 + f.section->columnX(f.col), f.y, contentBottom);
        f.rowBottom = std::max(f.rowBottom, f.y + h);
        f.maxBottom = std::max(f.maxBottom, std::min(f.rowBottom, contentBottom));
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
            if (p.e->kind != ElementKind::Memo || f.y + p.r.bottom() <= contentBottom + kEpsilon)
                continue;
            const double room = contentBottom - (f.y + p.r.top());
            const qsizetype fit = room > 0 ? wrappedTextFit(p.text, p.e->font, p.r.width(), room) : 0;
            if (fit >= p.text.size())
                continue;
            rests.push_back(Rest{p, p.text.mid(fit)});
            p.text.truncate(fit);
        }
        emitBand(bl, x, f.y, contentBottom);
        f.y = contentBottom;
        while (!rests.empty()) {
            flowNewPage(f);
            const double room = contentBottom - f.y;
            double bottom = f.y;
            std::vector<Rest> next;
            for (Rest& r : rests) {
                const qsizetype fit = wrappedTextFit(r.text, r.placed.e->font, r.placed.r.width(), room);
                Placed part = r.placed;
                part.text = r.text.left(fit);
                const double h = std::min(room, wrappedTextHeight(part.text, part.e->font, part.r.width()));
                part.r = QRectF(part.r.left(), 0, part.r.width(), h);
                emitPlaced(part, x, f.y, contentBottom);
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
        if (f.y + std::max(firstTop, std::min(staticBottom, band.height)) > contentBottom + kEpsilon
            && f.y > contentTop + kEpsilon)
            flowNewPage(f);
        const double bandTop = f.y;
        const int startPage = page;
        const double startContentBottom = contentBottom;
        // Elements that take the band's final height are drawn once it is
        // known, in their place under the rest.
        const size_t stretchAt = doc.pageRef(page).items.size();
        for (const Placed& p : bl.items)
            if (!p.e->stretchWithParent)
                emitPlaced(p, f.x0, bandTop, contentBottom);

        std::unordered_map<const Element*, double> ends;   // end y of each sub-report (on `page`)
        double lastEnd = bandTop;
        double lastNominalBottom = 0;
        for (const Element* sub : subs) {
            double startY;
            if (sub->shiftRelativeTo && ends.count(sub->shiftRelativeTo))
                startY = ends[sub->shiftRelativeTo] + (sub->rect.top() - sub->shiftRelativeTo->rect.bottom());
            else if (page == startPage)
                startY = bandTop + sub->rect.top();
            else
                startY = lastEnd + std::max(0.0, sub->rect.top() - lastNominalBottom);
            const double endY = runSubReport(*sub, f.x0 + sub->rect.left(), startY);
            ends[sub] = endY;
            lastEnd = page == startPage ? std::max(lastEnd, endY) : endY;
            lastNominalBottom = std::max(lastNominalBottom, sub->rect.bottom());
        }
        const double trailing = std::max(0.0, band.height - lastNominalBottom);
        double bottom = lastEnd + trailing;
        if (page == startPage)
            bottom = std::max(bottom, bandTop + (band.canGrow ? std::max(band.height, staticBottom) : band.height));
        emitStretched(bl, f.x0, bandTop, startPage, stretchAt,
                      page == startPage ? std::min(bottom, startContentBottom) : startContentBottom);
        if (!bl.anchored.empty()) {
            if (bottom > contentBottom + kEpsilon) {
                flowNewPage(f);
                bottom = contentTop + trailing;
            }
            const double dy = bottom - band.height;
            for (const Placed& p : bl.anchored)
                emitPlaced(Placed{p.e, p.r.translated(0, -(bl.height - band.height)), p.text}, f.x0, dy, contentBottom);
        }
        if (page != startPage)
            f.colTop = f.maxBottom = contentTop;
        f.y = std::min(bottom, std::max(contentBottom, lastEnd));
        f.maxBottom = std::max(f.maxBottom, f.y);
    }

    // Draws the band-high elements of a band that held sub-reports on the
    // band's first page, at index `at`, reaching down to `bottom`.
    void emitStretched(const BandLayout& bl, double x, double bandTop, int onPage, size_t at, double bottom)
    {
        const int current = page;
        page = onPage;
        auto& items = doc.pageRef(page).items;
        const size_t before = items.size();
        const size_t patchesBefore = patches.size();
        for (const Placed& p : bl.items) {
            if (!p.e->stretchWithParent)
                continue;
            Placed stretched = p;
            stretched.r.setBottom(std::max(stretched.r.top(), bottom - bandTop));
            emitPlaced(stretched, x, bandTop, bottom);
        }
        const size_t added = items.size() - before;
        if (added > 0 && at < before) {
            std::rotate(items.begin() + qsizetype(at), items.begin() + qsizetype(before), items.end());
            for (size_t i = 0; i < patches.size(); ++i) {
                Patch& pt = patches[i];
                if (pt.page != page)
                    continue;
                if (i >= patchesBefore)
                    pt.item -= before - at;
                else if (pt.item >= at)
                    pt.item += added;
            }
        }
        page = current;
    }

    struct Snapshot {
        int pages, page;
        size_t items, patches, outline;
        std::vector<size_t> sheetRows;
    };

    // Runs a child section from startY; returns where it ended on the current page.
    double runSubReport(const Element& sub, double x, double startY)
    {
        if (!sub.child)
            return startY;
        Section& child = *sub.child;
        if (startY >= contentBottom - kEpsilon) {
            newPage();
            startY = contentTop;
        }
        if (!sub.keepTogether)
            return runSection(child, x + child.page.margins.left(), startY);

        const Snapshot snap{doc.pageCount(), page, doc.pageRef(page).items.size(), patches.size(),
                            doc.outline().size(), sheets ? sheets->mark() : std::vector<size_t>()};
        const bool atTop = startY <= contentTop + kEpsilon;
        ++tentative;
        double end;
        try {
            end = runSection(child, x + child.page.margins.left(), startY);
        } catch (...) {
            --tentative;
            throw;
        }
        --tentative;
        if (page == snap.page || atTop) {
            publishFinished(page);
            return end;
        }
        // It did not fit: drop what it laid out and start it on a page of its own.
        doc.removePagesFrom(snap.pages);
        page = snap.page;
        doc.pageRef(page).items.resize(snap.items);
        patches.resize(snap.patches);
        doc.outlineRef().resize(snap.outline);
        if (sheets)
            sheets->rollback(snap.sheetRows);
        contentBottom = bodyBottom();
        newPage();
        return runSection(child, x + child.page.margins.left(), contentTop);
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
        resetCalcs(s, nullptr);

        if (Band* title = s.band(BandKind::Title))
            placeBand(*title, f, true);
        f.colTop = f.y;

        Pipeline* p = s.pipeline;
        const int rows = p ? p->recordCount() : 1;
        const bool pageTop = f.y <= contentTop + kEpsilon;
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
                const QVariant v = fieldValue(gp, groups[g]->breakField);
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
            accumulate(s);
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
        return std::max(f.y, page >= 0 ? f.maxBottom : f.y);
    }

    void startGroup(Section& s, Group& g, Flow& f, bool first)
    {
        resetCalcs(s, &g);
        // The first group follows the title on the page it starts.
        if (g.newPage && !first) {
            endRow(f);
            if (!atFreshPage(f))
                flowNewPage(f);
        }
        if (g.outline) {
            Pipeline* gp = g.pipeline ? g.pipeline : s.pipeline;
            const QString field = g.outlineField.isEmpty() ? g.breakField : g.outlineField;
            doc.outlineRef().push_back(OutlineNode{displayText(fieldValue(gp, field), {}, false), page, f.y, {}});
            openNodes[&g] = doc.outline().size() - 1;
        }
        placeBand(g.header(), f, false);
    }

    // The group's footer; its outline node covers the pages up to here.
    void endGroup(Group& g, Flow& f)
    {
        placeBand(g.footer(), f, false);
        const auto it = openNodes.find(&g);
        if (it == openNodes.end())
            return;
        if (it->second < doc.outline().size())
            doc.outlineRef()[it->second].lastPage = page;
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
        startPage();
        runSection(main, pageLeft(), contentTop, false);
        finishPage();
        const int total = doc.pageCount();
        for (const Patch& pt : patches)
            doc.pageRef(pt.page).items[pt.item].text = systemText(*pt.e, pt.page, total);
        if (layout.outlinePageNodes)
            addPageNodes(doc.outlineRef(), total);
        publishFinished(total);
    }
};

Generator::Generator(Layout& layout, Document& document) : d(std::make_unique<Private>(layout, document, this)) {}
Generator::~Generator() = default;

void Generator::run()
{
    d->run();
}

} // namespace report
