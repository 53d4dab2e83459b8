#include "PageModel.h"

namespace report {

PrimitiveStyle& Primitive::editStyle()
{
    if (!m_style)
        m_style = new PrimitiveStyle;
    else
        m_style.detach();
    return *m_style;
}

const PrimitiveStyle& Primitive::defaultStyle()
{
    static const PrimitiveStyle style;
    return style;
}

QLineF Primitive::line() const
{
    const QRectF& r = rect;
    switch (style().edge) {
    case LinePosition::Top: return QLineF(r.topLeft(), r.topRight());
    case LinePosition::Bottom: return QLineF(r.bottomLeft(), r.bottomRight());
    case LinePosition::Left: return QLineF(r.topLeft(), r.bottomLeft());
    case LinePosition::Right: return QLineF(r.topRight(), r.bottomRight());
    }
    return {};
}

std::vector<const Primitive*> findPrimitives(const Page& page, const QString& elementName)
{
    std::vector<const Primitive*> out;
    for (const Primitive& p : page.items)
        if (p.elementName() == elementName)
            out.push_back(&p);
    return out;
}

} // namespace report
