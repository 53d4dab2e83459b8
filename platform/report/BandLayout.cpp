#include "BandLayout.h"

#include "TextMetrics.h"

#include <algorithm>
#include <unordered_map>

namespace report {

bool printsText(ElementKind k)
{
    return k == ElementKind::Label || k == ElementKind::DataText || k == ElementKind::Memo
        || k == ElementKind::Calc || k == ElementKind::SystemVariable;
}

namespace {

class BandLayouter {
public:
    BandLayouter(const Band& band, const TextOf& textOf) : m_band(band), m_textOf(textOf) {}

    BandLayout run()
    {
        double bottom = 0;
        std::vector<const Element*> anchored;
        m_layout.items.reserve(m_band.elements().size());
        collect(m_band, 0, m_band.height, m_layout.items, bottom, &anchored);
        m_layout.height = m_band.canGrow ? std::max(m_band.height, bottom) : m_band.height;
        // Bottom-anchored elements keep their distance to the final bottom.
        double ignored = 0;
        for (const Element* e : anchored)
            place(*e, m_layout.height - m_band.height, m_band.height, m_layout.anchored, ignored);
        for (Placed& p : m_layout.items)
            if (p.e->stretchWithParent)
                p.r.setBottom(std::max(p.r.top(), m_layout.height));
        return std::move(m_layout);
    }

private:
    // Places one element (and what a region holds) `dy` below its layout
    // place, in a container whose layout bottom is `containerBottom`.
    void place(const Element& e, double dy, double containerBottom, std::vector<Placed>& out, double& bottom)
    {
        double top = e.rect.top() + dy;
        if (e.shiftRelativeTo) {
            const auto it = m_growth.find(e.shiftRelativeTo);
            if (it != m_growth.end())
                top += it->second;
        }
        double h = e.rect.height();
        Placed p{&e, {}, {}};
        if (printsText(e.kind)) {
            p.text = m_textOf(e);
            if (e.stretch)
                h = std::max(h, wrappedTextHeight(p.text, e.font, e.rect.width()));
        }
        const size_t index = out.size();
        out.push_back(std::move(p));
        if (e.kind == ElementKind::Region) {
            double childBottom = top + h;
            collect(e, top - e.rect.top(), e.rect.bottom(), out, childBottom, nullptr);
            h = std::max(h, childBottom - top);
        }
        out[index].r = QRectF(e.rect.left(), top, e.rect.width(), h);
        m_growth[&e] = top + h - e.rect.bottom();
        // A band (or region) grows by what its elements grew: the space under them stays.
        bottom = std::max(bottom, top + h + std::max(0.0, containerBottom - e.rect.bottom()));
    }

    // Visible elements of a container; sub-reports and (at band level)
    // bottom-anchored elements are set aside.
    void collect(const ElementContainer& c, double dy, double containerBottom, std::vector<Placed>& out, double& bottom,
                 std::vector<const Element*>* anchored)
    {
        for (const auto& ep : c.elements()) {
            const Element& e = *ep;
            if (!e.visible)
                continue;
            if (e.kind == ElementKind::SubReport) {
                m_layout.subReports.push_back(&e);
                continue;
            }
            if (e.anchorBottom && anchored) {
                anchored->push_back(&e);
                continue;
            }
            place(e, dy, containerBottom, out, bottom);
        }
    }

    const Band& m_band;
    const TextOf& m_textOf;
    BandLayout m_layout;
    // How far each placed element's bottom moved from its layout place.
    std::unordered_map<const Element*, double> m_growth;
};

} // namespace

BandLayout layoutBand(const Band& band, const TextOf& textOf)
{
    return BandLayouter(band, textOf).run();
}

} // namespace report
