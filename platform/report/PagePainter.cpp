#include "PagePainter.h"

#include "GlyphLine.h"
#include "TextMetrics.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>

#include <cmath>

namespace report {

namespace {

QRectF scaled(const QRectF& r, double s)
{
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

// Always an explicit pen: the printer's PDF engine turns the default pen's outlines into
// filled paths, which costs time and size.
QPen makePen(const QColor& color, double widthMm, double scale)
{
    QPen pen(color, std::max(widthMm * scale, 0.0));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Neighbouring texts on one baseline, in one font and colour (a grid row),
// go out as one glyph run: one text object instead of one per cell.
class TextBatch {
public:
    TextBatch(QPainter& painter, RawFonts& fonts) : m_painter(painter), m_fonts(fonts) {}
    ~TextBatch() { flush(); }

    // False when the text needs the full layout; the caller draws it then.
    bool add(const Primitive& p, const QRectF& r, double scale)
    {
        // On a fine device (a printer) glyphs sit on whole device units:
        // invisible there, and the printer's PDF engine, which writes every
        // glyph's offset, writes "78" where it wrote "77.8593750".
        if (!placeGlyphLine(p, r, scale, scale >= kSnapScale, m_fonts, m_line))
            return false;
        if (m_glyphs.isEmpty() || !(p.font() == m_font) || p.color() != m_color || m_scale != scale
            || std::abs(m_line.baseline - m_baseline) > 1e-6) {
            flush();
            m_raw = m_line.font->raw;
            m_font = p.font();
            m_color = p.color();
            m_scale = scale;
            m_baseline = m_line.baseline;
            m_origin = m_line.left;
        }
        for (qsizetype i = 0; i < m_line.glyphs.size(); ++i) {
            m_glyphs.append(m_line.glyphs[i]);
            m_positions.append(QPointF(m_line.x[i] - m_origin, 0));
        }
        return true;
    }

    void flush()
    {
        if (m_glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        // Glyphs are filled with the pen's colour only: a solid pen of that
        // colour already set (a row's cell frames) serves, and the state
        // change the PDF engine writes for every new pen is saved.
        const QPen& current = m_painter.pen();
        if (current.style() != Qt::SolidLine || current.color() != QColor(m_color))
            m_painter.setPen(makePen(m_color, 0, m_scale));
        m_painter.drawGlyphRun(QPointF(m_origin, m_baseline), run);
        m_glyphs.clear();
        m_positions.clear();
    }

private:
    QPainter& m_painter;
    RawFonts& m_fonts;
    QRawFont m_raw;
    FontSpec m_font;
    Color m_color;
    double m_scale = 0, m_baseline = 0, m_origin = 0;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
    GlyphLine m_line;
};

} // namespace

struct PaintFonts::Private {
    RawFonts fonts;
};

PaintFonts::PaintFonts() : d(std::make_unique<Private>()) {}
PaintFonts::~PaintFonts() = default;

void paintPage(QPainter& painter, const Page& page, double scale)
{
    PaintFonts fonts;
    paintPage(painter, page, scale, fonts);
}

void paintPage(QPainter& painter, const Page& page, double scale, PaintFonts& fonts)
{
    painter.save();
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    const FontSpec* currentSpec = nullptr;
    QFont currentFont;
    TextBatch batch(painter, fonts.d->fonts);
    for (const Primitive& p : page.items) {
        // Boxes of outlined cells may go before the texts of their row; all
        // else keeps its order.
        if (p.kind() != PrimitiveKind::Text || p.fill().isValid())
            batch.flush();
        switch (p.kind()) {
        case PrimitiveKind::Rect:
            painter.setPen(p.pen().isValid() ? makePen(p.pen(), p.penWidth(), scale) : QPen(Qt::NoPen));
            painter.setBrush(p.fill().isValid() ? QBrush(p.fill()) : QBrush(Qt::NoBrush));
            painter.drawRect(scaled(p.rect, scale));
            break;
        case PrimitiveKind::Line:
            painter.setPen(makePen(p.pen().isValid() ? QColor(p.pen()) : QColor(Qt::black), p.penWidth(), scale));
            painter.drawLine(QLineF(p.line().p1() * scale, p.line().p2() * scale));
            break;
        case PrimitiveKind::Image:
            if (p.image() && !p.image()->isNull())
                painter.drawImage(scaled(p.rect, scale), *p.image());
            break;
        case PrimitiveKind::Text: {
            QRectF r = scaled(p.rect, scale);
            if (p.fill().isValid() || p.outlined()) {
                painter.setPen(p.outlined() ? makePen(p.pen(), p.penWidth(), scale) : QPen(Qt::NoPen));
                painter.setBrush(p.fill().isValid() ? QBrush(p.fill()) : QBrush(Qt::NoBrush));
                painter.drawRect(r);
            }
            r = textBox(p, r, scale);
            if (p.text.isEmpty() || batch.add(p, r, scale))
                break;
            batch.flush();
            painter.setPen(makePen(p.color(), 0, scale));
            if (!currentSpec || !(*currentSpec == p.font())) {
                currentFont = qtFont(p.font(), scale, dpi);
                currentSpec = &p.font();
                painter.setFont(currentFont);
            }
            const int align = p.alignment() ? p.alignment() : int(Qt::AlignLeft | Qt::AlignVCenter);
            if (p.wordWrap()) {
                // A memo wraps and stays in its box, give or take the rounding
                // of line heights on a coarse device.
                painter.save();
                painter.setClipRect(r.adjusted(0, 0, 0, 0.25 * QFontMetricsF(currentFont, painter.device()).height()));
                painter.drawText(r, align | Qt::TextWrapAnywhere | Qt::TextDontClip, p.text);
                painter.restore();
            } else {
                // Lines broken by the text itself: cut at the box's sides only,
                // descenders may reach below.
                painter.save();
                painter.setClipRect(r.adjusted(0, -r.height(), 0, r.height()));
                painter.drawText(r, align | Qt::TextDontClip, p.text);
                painter.restore();
            }
            break;
        }
        }
    }
    batch.flush();
    painter.restore();
}

} // namespace report
