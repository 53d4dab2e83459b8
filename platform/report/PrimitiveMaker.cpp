#include "PrimitiveMaker.h"

#include <algorithm>

namespace report {

namespace {

constexpr double kEpsilon = 1e-6;
constexpr size_t kStylesKept = 8;

} // namespace

bool PrimitiveMaker::make(const Element& e, const QRectF& box, const QString& text, double clipBottom, Primitive& out)
{
    QRectF r = box;
    if (r.top() >= clipBottom - kEpsilon && r.height() > 0)
        return false;
    if (r.bottom() > clipBottom)
        r.setBottom(clipBottom);
    PrimitiveStyle st;
    st.elementName = e.name;
    out.rect = r;
    switch (e.kind) {
    case ElementKind::Label:
    case ElementKind::DataText:
    case ElementKind::Memo:
    case ElementKind::Calc:
    case ElementKind::SystemVariable:
        st.kind = PrimitiveKind::Text;
        st.font = e.font;
        st.color = e.color;
        st.alignment = e.alignment;
        st.wordWrap = e.kind == ElementKind::Memo;
        st.fill = e.fill;
        st.outlined = e.pen.isValid();
        st.pen = e.pen.isValid() ? Color(e.pen) : Color::black();
        st.penWidth = e.penWidth;
        if (text.isEmpty() && !st.fill.isValid() && !st.outlined)
            return false;
        st.pageTotal = e.kind == ElementKind::SystemVariable
            && (e.variable == SystemVariableKind::PageNofM || e.variable == SystemVariableKind::PageCount);
        break;
    case ElementKind::Shape:
    case ElementKind::Region:
        if (!e.fill.isValid() && !e.pen.isValid())
            return false;
        st.kind = PrimitiveKind::Rect;
        st.fill = e.fill;
        st.pen = e.pen;
        st.penWidth = e.penWidth;
        break;
    case ElementKind::Line:
        st.kind = PrimitiveKind::Line;
        st.pen = e.pen.isValid() ? Color(e.pen) : Color::black();
        st.penWidth = e.penWidth;
        st.edge = e.linePosition;
        break;
    case ElementKind::Image:
        if (!e.image || e.image->isNull())
            return false;
        st.kind = PrimitiveKind::Image;
        st.image = e.image;
        if (!e.stretchImage) {
            const QSizeF s = QSizeF(e.image->size()).scaled(r.size(), Qt::KeepAspectRatio);
            out.rect = QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
        }
        break;
    case ElementKind::SubReport:
        return false;
    }
    Shared& shared = m_shared[&e];
    out.setStyle(share(e, shared, st));
    if (st.kind == PrimitiveKind::Text) {
        if (text != shared.lastText)
            shared.lastText = sharedText(shared, text);
        out.text = shared.lastText;
    } else {
        out.text.clear();
    }
    return true;
}

QString PrimitiveMaker::sharedText(Shared& shared, const QString& text)
{
    // A column's texts repeat all through a long report (a destination
    // list, a reason, a lot's name), not only row after row: each is kept
    // once. Short ones are not worth the look-up; a column of distinct
    // values stops being kept once it has shown that.
    constexpr qsizetype kShortest = 6;
    constexpr qsizetype kTextsKept = 512;
    if (text.size() < kShortest)
        return text;
    const auto known = shared.texts.constFind(text);
    if (known != shared.texts.constEnd())
        return *known;
    if (shared.texts.size() < kTextsKept)
        shared.texts.insert(text);
    return text;
}

const Element* PrimitiveMaker::elementOf(const Primitive& p) const
{
    const auto it = m_pageTotals.find(&p.style());
    return it == m_pageTotals.end() ? nullptr : it->second;
}

QExplicitlySharedDataPointer<PrimitiveStyle> PrimitiveMaker::share(const Element& e, Shared& shared,
                                                                   const PrimitiveStyle& style)
{
    auto& styles = shared.styles;
    for (size_t i = 0; i < styles.size(); ++i) {
        if (*styles[i] == style) {
            // The one just used first: a rule that alternates looks finds it at once.
            if (i > 0)
                std::rotate(styles.begin(), styles.begin() + qsizetype(i), styles.begin() + qsizetype(i) + 1);
            return styles.front();
        }
    }
    QExplicitlySharedDataPointer<PrimitiveStyle> made(new PrimitiveStyle(style));
    if (style.pageTotal)
        m_pageTotals.emplace(made.data(), &e);
    if (styles.size() >= kStylesKept)
        styles.pop_back();
    styles.insert(styles.begin(), made);
    return made;
}

} // namespace report
