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
    // The font asked last: cells in a row mostly share it, so most calls end here.
    Key lastKey;
    Entry* last = nullptr;
};

RawFonts::RawFonts() : d(std::make_unique<Private>()) {}
RawFonts::~RawFonts() = default;

RawFonts::Entry& RawFonts::get(const FontSpec& spec, double pixelSize)
{
    const Private::Key key{spec.family, spec.bold, spec.italic, qRound64(pixelSize * 64)};
    if (d->last && key == d->lastKey)
        return *d->last;
    d->lastKey = key;
    auto it = d->cache.find(key);
    if (it != d->cache.end())
        return *(d->last = &it->second);
    QFont f(spec.family);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(100);
    QRawFont raw = QRawFont::fromFont(f);
    raw.setPixelSize(pixelSize);
    return *(d->last = &d->cache.emplace(key, Entry{raw, -1}).first->second);
}

QRectF textBox(const Primitive& p, const QRectF& r, double scale)
{
    constexpr double kCellInsetMm = 0.5;
    if (p.outlined() && r.width() > 4 * kCellInsetMm * scale)
        return r.adjusted(kCellInsetMm * scale, 0, -kCellInsetMm * scale, 0);
    return r;
}

namespace {

// The design advances of `glyphs`, asking the font only for glyphs not seen
// before: the same few dozen glyphs make up every cell of a map, and the font
// engine works each advance out again on every call.
void advancesOf(RawFonts::Entry& font, const std::vector<quint32>& glyphs, std::vector<double>& out)
{
    QList<quint32> missing;
    for (const quint32 g : glyphs) {
        if (g >= font.advances.size())
            font.advances.resize(size_t(g) + 1, -1);
        if (font.advances[g] < 0 && !missing.contains(g))
            missing.append(g);
    }
    if (!missing.isEmpty()) {
        const QList<QPointF> found = font.raw.advancesForGlyphIndexes(missing, QRawFont::UseDesignMetrics);
        for (qsizetype i = 0; i < missing.size() && i < found.size(); ++i)
            font.advances[missing[i]] = std::max(0.0, found[i].x());
    }
    out.resize(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i)
        out[i] = font.advances[glyphs[i]];
}

// The glyph of each character of `text`, one per character; false when a
// character has none or needs more than one. Latin characters are looked up
// once per font: a map's cells are made of them.
bool glyphsOf(RawFonts::Entry& font, const QString& text, std::vector<quint32>& out)
{
    constexpr char16_t kCached = 0x250;                 // Latin-1 and Latin Extended
    constexpr quint32 kNotYet = 0xffffffff;
    out.resize(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= kCached) {
            const QList<quint32> all = font.raw.glyphIndexesForString(text);
            if (all.size() != text.size())
                return false;
            out.assign(all.begin(), all.end());
            break;
        }
        if (font.glyphOf.empty())
            font.glyphOf.assign(kCached, kNotYet);
        if (font.glyphOf[c] == kNotYet) {
            const QList<quint32> one = font.raw.glyphIndexesForString(QString(QChar(c)));
            font.glyphOf[c] = one.size() == 1 ? one[0] : 0;
        }
        out[size_t(i)] = font.glyphOf[c];
    }
    return std::find(out.begin(), out.end(), 0u) == out.end();
}

} // namespace

bool placeGlyphLine(const Primitive& p, const QRectF& r, double scale, bool snap, RawFonts& fonts, GlyphLine& out)
{
    if (p.wordWrap() || p.font().underline || p.text.contains(QLatin1Char('\n')))
        return false;
    RawFonts::Entry& font = fonts.get(p.font(), p.font().pointSize * 25.4 / 72 * scale);
    const QRawFont& raw = font.raw;
    if (!raw.isValid())
        return false;
    std::vector<quint32>& glyphs = out.textGlyphs;
    if (!glyphsOf(font, p.text, glyphs))
        return false;
    std::vector<double>& advances = out.advances;
    advancesOf(font, glyphs, advances);
    double width = 0;
    for (const double a : advances)
        width += a;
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
    out.first = -1;
    // Written in place, then cut to what fits: an append per glyph was a
    // tenth of the page writer's work.
    out.glyphs.resize(qsizetype(glyphs.size()));
    out.x.resize(qsizetype(glyphs.size()));
    quint32* placed = out.glyphs.data();
    double* placedX = out.x.data();
    qsizetype n = 0;
    const double slack = 0.25 * scale;
    double x = left;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const double next = x + advances[i];
        if (x >= r.left() - slack && next <= r.right() + slack) {
            placed[n] = glyphs[i];
            placedX[n] = snap ? std::round(x) : x;
            ++n;
            if (out.first < 0)
                out.first = i;
        }
        x = next;
    }
    out.glyphs.resize(n);
    out.x.resize(n);
    out.first = std::max<qsizetype>(out.first, 0);
    return true;
}

} // namespace report
