#include "Report.h"
#include "TextMetrics.h"

#include <QPaintDevice>
#include <QPainter>

namespace report {

std::vector<const Primitive*> findPrimitives(const Page& page, const QString& elementName)
{
    std::vector<const Primitive*> out;
    for (const Primitive& p : page.items)
        if (p.elementName == elementName)
            out.push_back(&p);
    return out;
}

namespace {

QRectF scaled(const QRectF& r, double s)
{
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

// Always an explicit pen: QPdfWriter turns the default pen's outlines into
// filled paths, which costs time and size.
QPen makePen(const QColor& color, double widthMm, double scale)
{
    QPen pen(color, std::max(widthMm * scale, 0.0));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

void paintPage(QPainter& painter, const Page& page, double scale)
{
    painter.save();
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    const FontSpec* currentSpec = nullptr;
    QFont currentFont;
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case PrimitiveKind::Rect:
            painter.setPen(p.pen.isValid() ? makePen(p.pen, p.penWidth, scale) : QPen(Qt::NoPen));
            painter.setBrush(p.fill.isValid() ? QBrush(p.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(scaled(p.rect, scale));
            break;
        case PrimitiveKind::Line:
            painter.setPen(makePen(p.pen.isValid() ? p.pen : QColor(Qt::black), p.penWidth, scale));
            painter.drawLine(QLineF(p.line.p1() * scale, p.line.p2() * scale));
            break;
        case PrimitiveKind::Image:
            if (p.image && !p.image->isNull())
                painter.drawImage(scaled(p.rect, scale), *p.image);
            break;
        case PrimitiveKind::Text: {
            const QRectF r = scaled(p.rect, scale);
            if (p.fill.isValid() || p.outlined) {
                painter.setPen(p.outlined ? makePen(p.pen, p.penWidth, scale) : QPen(Qt::NoPen));
                painter.setBrush(p.fill.isValid() ? QBrush(p.fill) : QBrush(Qt::NoBrush));
                painter.drawRect(r);
            }
            if (p.text.isEmpty())
                break;
            if (!currentSpec || !(*currentSpec == p.font)) {
                currentFont = qtFont(p.font, scale, dpi);
                currentSpec = &p.font;
                painter.setFont(currentFont);
            }
            painter.setPen(makePen(p.color, 0, scale));
            const int align = p.alignment ? p.alignment : int(Qt::AlignLeft | Qt::AlignVCenter);
            // A memo wraps and is clipped to its box; single lines may overhang.
            const int flags = p.wordWrap ? (align | Qt::TextWrapAnywhere) : (align | Qt::TextSingleLine | Qt::TextDontClip);
            painter.drawText(r, flags, p.text);
            break;
        }
        }
    }
    painter.restore();
}

} // namespace report
