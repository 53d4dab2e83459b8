#include "GlyphLine.h"

#include <QFont>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace report {

struct RawFonts::Private {
    struct Key {
        QString family;
        bool bold, italic;
        qint64 size;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return qHash(k.family) ^ size_t(k.size * 4 + k.bold * 2 + k.italic); }
    };
    // Node-based: entries stay where they are while others are added.
    std::unordered_map<Key, Entry, KeyHash> cache;
};

RawFonts::RawFonts() : d(std::make_unique<Private>()) {}
RawFonts::~RawFonts() = default;

RawFonts::Entry& RawFonts::get(const FontSpec& spec, double pixelSize)
{
    const Private::Key key{spec.family, spec.bold, spec.italic, qRound64(pixelSize * 64)};
    auto it = d->cache.find(key);
    if (it != d->cache.end())
        return it->second;
    QFont f(spec.family);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(100);
    QRawFont raw = QRawFont::fromFont(f);
    raw.setPixelSize(pixelSize);
    return d->cache.emplace(key, Entry{raw, -1}).first->second;
}

QRectF textBox(const Primitive& p, const QRectF& r, double scale)
{
    constexpr double kCellInsetMm = 0.5;
    if (p.outlined() && r.width() > 4 * kCellInsetMm * scale)
        return r.adjusted(kCellInsetMm * scale, 0, -kCellInsetMm * scale, 0);
    return r;
}

bool placeGlyphLine(const Primitive& p, const QRectF& r, double scale, bool snap, RawFonts& fonts, GlyphLine& out)
{
    if (p.wordWrap() || p.font().underline || p.text.contains(QLatin1Char('\n')))
        return false;
    RawFonts::Entry& font = fonts.get(p.font(), p.font().pointSize * 25.4 / 72 * scale);
    const QRawFont& raw = font.raw;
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
    if (snap) {
        baseline = std::round(baseline);
        left = std::round(left);
    }
    out.font = &font;
    out.baseline = baseline;
    out.left = left;
    out.glyphs.clear();
    out.x.clear();
    out.first = -1;
    const double slack = 0.25 * scale;
    double x = left;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const double next = x + advances[i].x();
        if (x >= r.left() - slack && next <= r.right() + slack) {
            out.glyphs.append(glyphs[i]);
            out.x.append(snap ? std::round(x) : x);
            if (out.first < 0)
                out.first = i;
        }
        x = next;
    }
    out.first = std::max<qsizetype>(out.first, 0);
    return true;
}

} // namespace report
