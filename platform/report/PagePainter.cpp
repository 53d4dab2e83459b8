#include "Report.h"
#include "TextMetrics.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <unordered_map>

namespace report {

namespace {

constexpr double kCellInsetMm = 0.3;
// Device units per millimetre from which glyph positions are whole units (300 dpi).
constexpr double kSnapScale = 300 / 25.4;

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

// Fonts as raw fonts at an exact pixel size, kept for the pages of one job
// (PaintFonts). Not in thread-local storage: its destructor would pin the
// module in memory (dlclose then leaves it loaded) and run after the
// application object is gone.
class RawFonts {
public:
    QRawFont get(const FontSpec& spec, double pixelSize)
    {
        const Key key{spec.family, spec.bold, spec.italic, qRound64(pixelSize * 64)};
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return it->second;
        QFont f(spec.family);
        f.setBold(spec.bold);
        f.setItalic(spec.italic);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setPixelSize(100);
        QRawFont raw = QRawFont::fromFont(f);
        raw.setPixelSize(pixelSize);
        return m_cache.emplace(key, raw).first->second;
    }

private:
    struct Key {
        QString family;
        bool bold, italic;
        qint64 size;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return qHash(k.family) ^ size_t(k.size * 4 + k.bold * 2 + k.italic); }
    };
    std::unordered_map<Key, QRawFont, KeyHash> m_cache;
};

// Single lines of text placed straight from the font's glyphs and advances:
// no text layout per call, which is most of the cost of a page full of cells.
// Neighbouring texts on one baseline, in one font and colour (a grid row),
// go out as one glyph run: one text object instead of one per cell.
class TextBatch {
public:
    TextBatch(QPainter& painter, RawFonts& fonts) : m_painter(painter), m_fonts(fonts) {}
    ~TextBatch() { flush(); }

    // False when the text needs the full layout (wrapping, several lines, a
    // character the font lacks, underline); the caller draws it then.
    bool add(const Primitive& p, const QRectF& r, double scale)
    {
        if (p.wordWrap() || p.font().underline || p.text.contains(QLatin1Char('\n')))
            return false;
        const QRawFont raw = m_fonts.get(p.font(), p.font().pointSize * 25.4 / 72 * scale);
        if (!raw.isValid())
            return false;
        const QList<quint32> glyphs = raw.glyphIndexesForString(p.text);
        if (glyphs.size() != p.text.size() || glyphs.contains(0u))
            return false;
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        double width = 0;
        for (const QPointF& a : advances)
            width += a.x();
        const int align = p.alignment() ? p.alignment() : int(Qt::AlignLeft | Qt::AlignVCenter);
        double left = r.left();
        if (align & Qt::AlignRight)
            left = r.right() - width;
        else if (align & Qt::AlignHCenter)
            left = r.left() + (r.width() - width) / 2;
        const double ascent = raw.ascent(), descent = raw.descent();
        double baseline;
        if (align & Qt::AlignTop)
            baseline = r.top() + ascent;
        else if (align & Qt::AlignBottom)
            baseline = r.bottom() - descent;
        else
            baseline = r.top() + (r.height() - ascent - descent) / 2 + ascent;
        // On a fine device (a PDF's 720 units an inch, a printer) glyphs sit on
        // whole device units: invisible there, and the PDF engine, which writes
        // every glyph's offset, writes "78" where it wrote "77.8593750" (a page
        // stream a third shorter, less to format and to compress).
        const bool snap = scale >= kSnapScale;
        if (snap) {
            baseline = std::round(baseline);
            left = std::round(left);
        }

        if (m_glyphs.isEmpty() || !(p.font() == m_font) || p.color() != m_color || m_scale != scale
            || std::abs(baseline - m_baseline) > 1e-6) {
            flush();
            m_raw = raw;
            m_font = p.font();
            m_color = p.color();
            m_scale = scale;
            m_baseline = baseline;
            m_origin = left;
        }
        // A text wider than its box is cut at the box's sides, as a fixed-width
        // text is: glyphs outside are left out, so no clip path is needed and
        // nothing runs into the next cell.
        const double slack = 0.25 * scale;
        double x = left;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const double next = x + advances[i].x();
            if (x >= r.left() - slack && next <= r.right() + slack) {
                m_glyphs.append(glyphs[i]);
                m_positions.append(QPointF((snap ? std::round(x) : x) - m_origin, 0));
            }
            x = next;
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
            // Text in a framed cell keeps off the frame, so neighbouring cells
            // do not read as one.
            if (p.outlined() && r.width() > 4 * kCellInsetMm * scale)
                r.adjust(kCellInsetMm * scale, 0, -kCellInsetMm * scale, 0);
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
