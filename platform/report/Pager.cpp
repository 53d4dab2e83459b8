#include "Pager.h"

#include "ElementValues.h"

#include <algorithm>

namespace report {

Pager::Pager(const Section& report, Document& doc, const ElementValues& values, Hooks hooks)
    : m_report(report), m_doc(doc), m_values(values), m_hooks(std::move(hooks))
{
}

double Pager::left() const
{
    return m_report.page.margins.left();
}

// Above the page footer when it shows.
double Pager::bodyBottom() const
{
    const Band* footer = m_report.band(BandKind::PageFooter);
    return m_report.page.paper.height() - m_report.page.margins.bottom()
        - (footer && footer->visible ? footer->height : 0);
}

QString Pager::textOf(const Element& e) const
{
    return m_values.textOf(e, m_page);
}

BandLayout Pager::layout(const Band& band) const
{
    return layoutBand(band, [this](const Element& e) { return textOf(e); });
}

void Pager::start()
{
    if (m_hooks.beforeBand)
        m_hooks.beforeBand();
    m_doc.appendPage(m_report.page.paper);
    m_page = m_doc.pageCount() - 1;
    m_top = m_report.page.margins.top();
    m_bottom = bodyBottom();
    if (Band* header = m_report.band(BandKind::PageHeader)) {
        if (header->beforePrint)
            header->beforePrint();
        if (header->visible) {
            const BandLayout bl = layout(*header);
            draw(bl, left(), m_top);
            m_top += bl.height;
        }
    }
    // The footer may have been hidden or shown by the header's rule.
    m_bottom = bodyBottom();
    if (m_hooks.pageTop)
        m_top = m_hooks.pageTop(m_top);
}

void Pager::finish()
{
    if (Band* footer = m_report.band(BandKind::PageFooter)) {
        if (footer->beforePrint)
            footer->beforePrint();
        if (footer->visible) {
            const BandLayout bl = layout(*footer);
            const double top = m_report.page.paper.height() - m_report.page.margins.bottom() - footer->height;
            draw(bl, left(), top, m_report.page.paper.height());
        }
    }
    m_doc.pageRef(m_page).items.shrink_to_fit();
    publishUpTo(m_page + 1);
}

void Pager::next()
{
    finish();
    start();
}

void Pager::draw(const Placed& p, double x, double y, double clipBottom)
{
    Primitive prim;
    if (m_primitives.make(*p.e, p.r.translated(x, y), p.text, clipBottom, prim))
        m_doc.pageRef(m_page).items.push_back(std::move(prim));
}

void Pager::draw(const BandLayout& band, double x, double y, double clipBottom)
{
    for (const Placed& p : band.items)
        draw(p, x, y, clipBottom);
    for (const Placed& p : band.anchored)
        draw(p, x, y, clipBottom);
}

void Pager::drawUnder(int onPage, size_t at, const std::function<void()>& drawing)
{
    const int current = m_page;
    m_page = onPage;
    auto& items = m_doc.pageRef(m_page).items;
    const size_t before = items.size();
    drawing();
    if (items.size() > before && at < before)
        std::rotate(items.begin() + qsizetype(at), items.begin() + qsizetype(before), items.end());
    m_page = current;
}

size_t Pager::itemCount() const
{
    return m_doc.page(m_page).items.size();
}

std::vector<Primitive> Pager::take(size_t from)
{
    auto& items = m_doc.pageRef(m_page).items;
    from = std::min(from, items.size());
    std::vector<Primitive> taken(std::make_move_iterator(items.begin() + qsizetype(from)),
                                 std::make_move_iterator(items.end()));
    items.resize(from);
    return taken;
}

void Pager::put(std::vector<Primitive> items, double dy)
{
    auto& page = m_doc.pageRef(m_page).items;
    for (Primitive& p : items) {
        p.rect.translate(0, dy);
        page.push_back(std::move(p));
    }
}

Pager::Mark Pager::mark() const
{
    return Mark{m_doc.pageCount(), m_page, itemCount(), m_top};
}

void Pager::rollback(const Mark& mark)
{
    m_doc.removePagesFrom(mark.pages);
    m_page = mark.page;
    m_doc.pageRef(m_page).items.resize(mark.items);
    m_top = mark.top;
    m_bottom = bodyBottom();
}

void Pager::publishUpTo(int pages)
{
    if (m_held > 0)
        return;
    while (m_published < pages) {
        const int i = m_published++;
        if (m_hooks.published)
            m_hooks.published(i);
    }
}

void Pager::fillPageTotals()
{
    const int total = m_doc.pageCount();
    for (int i = 0; i < total; ++i)
        for (Primitive& item : m_doc.pageRef(i).items)
            if (item.style().pageTotal)
                item.text = m_values.systemText(*m_primitives.elementOf(item), i, total);
}

} // namespace report
