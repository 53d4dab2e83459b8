#pragma once
// Turns an element placed on a page into the primitive that draws it: the one
// place that knows how each kind of element looks. Primitives of one element
// share one style, and a text the element repeats row after row is kept once.

#include "Layout.h"

#include <QSet>
#include <QString>

#include <unordered_map>
#include <vector>

namespace report {

class PrimitiveMaker {
public:
    // `box` is where the element stands on the page (mm), `text` what a text
    // element shows. False when it draws nothing there: it starts below
    // `clipBottom`, or it is an empty text without a box, a shape without
    // colours, an image without a picture, a sub-report.
    bool make(const Element& e, const QRectF& box, const QString& text, double clipBottom, Primitive& out);
    // The element a page-total primitive made here prints.
    const Element* elementOf(const Primitive& p) const;

private:
    // What an element's primitives share. An element whose look changes
    // between rows (a print-time rule) keeps its few styles.
    struct Shared {
        std::vector<QExplicitlySharedDataPointer<PrimitiveStyle>> styles;
        QString lastText;
        QSet<QString> texts;
    };
    QExplicitlySharedDataPointer<PrimitiveStyle> share(const Element& e, Shared& shared, const PrimitiveStyle& style);
    static QString sharedText(Shared& shared, const QString& text);

    std::unordered_map<const Element*, Shared> m_shared;
    std::unordered_map<const PrimitiveStyle*, const Element*> m_pageTotals;
};

} // namespace report
