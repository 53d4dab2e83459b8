#include "PdfWriter.h"

#include "ReportError.h"
#include "GlyphLine.h"
#include "PdfFile.h"
#include "PdfFonts.h"
#include "TextMetrics.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QSet>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <memory>

namespace report {

namespace {

using pdf::appendNumber;

// Page contents are in the layout's units (720 an inch, a tenth of a point),
// from the top-left corner down.
constexpr double kScale = kLayoutDpi / 25.4;
constexpr double kPointsPerMm = 72 / 25.4;

QRectF scaled(const QRectF& r)
{
    return QRectF(r.x() * kScale, r.y() * kScale, r.width() * kScale, r.height() * kScale);
}

QSizeF pagePoints(const Page& page)
{
    // Whole points, as the paper sizes are known to printers and viewers
    // (A4 landscape is 842 x 595).
    return QSizeF(std::round(page.size.width() * kPointsPerMm), std::round(page.size.height() * kPointsPerMm));
}

// Pictures drawn, each written once however many pages show it.
class Images {
public:
    int add(const std::shared_ptr<const QImage>& image)
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_images.size(); ++i)
            if (m_images[i] == image)
                return int(i);
        m_images.push_back(image);
        return int(m_images.size() - 1);
    }
    const std::vector<std::shared_ptr<const QImage>>& all() const { return m_images; }

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<const QImage>> m_images;
};

// One page's content stream. Tracks the graphics state written so far, so
// that a row of cells in one colour and font sets it once.
class ContentWriter {
public:
    ContentWriter(pdf::Fonts& fonts, Images& images, pdf::GlyphUse& use) : m_fonts(fonts), m_images(images), m_use(use) {}

    QByteArray page(const Page& page)
    {
        m_out.resize(0);
        m_out.reserve(1 << 16);
        forgetState();
        // Device units down from the top: a tenth of a point, y flipped.
        m_out.append("0.1 0 0 -0.1 0 ");
        appendNumber(m_out, pagePoints(page).height());
        m_out.append(" cm 2 J 0 j\n");
        for (const Primitive& p : page.items)
            draw(p);
        endText();
        return m_out;
    }

private:
    void draw(const Primitive& p)
    {
        // The frames of a row's cells go before the row's texts, which then
        // make one text object; all else keeps its order.
        if (p.kind() != PrimitiveKind::Text || p.fill().isValid())
            endText();
        switch (p.kind()) {
        case PrimitiveKind::Rect:
            rect(scaled(p.rect), p.fill(), p.pen(), p.penWidth());
            break;
        case PrimitiveKind::Line: {
            const QLineF l(p.line().p1() * kScale, p.line().p2() * kScale);
            stroke(p.pen().isValid() ? p.pen() : Color::black(), p.penWidth());
            numbers({l.x1(), l.y1()}, "m ");
            numbers({l.x2(), l.y2()}, "l S\n");
            break;
        }
        case PrimitiveKind::Image:
            if (p.image() && !p.image()->isNull())
                image(p);
            break;
        case PrimitiveKind::Text: {
            const QRectF box = scaled(p.rect);
            if (p.fill().isValid() || p.outlined())
                rect(box, p.fill(), p.outlined() ? p.pen() : Color(), p.penWidth());
            if (p.text.isEmpty())
                break;
            const QRectF r = textBox(p, box, kScale);
            if (placeGlyphLine(p, r, kScale, false, m_rawFonts, m_line))
                glyphLine(p);
            else
                laidOutText(p, r);
            break;
        }
        }
    }

    void rect(const QRectF& r, Color fill, Color pen, double penWidthMm)
    {
        if (!fill.isValid() && !pen.isValid())
            return;
        if (fill.isValid())
            this->fill(fill, m_out);
        if (pen.isValid())
            stroke(pen, penWidthMm);
        numbers({r.x(), r.y(), r.width(), r.height()}, fill.isValid() ? (pen.isValid() ? "re B\n" : "re f\n") : "re S\n");
    }

    void image(const Primitive& p)
    {
        const QRectF r = scaled(p.rect);
        m_out.append("q ");
        numbers({r.width()}, "0 0 ");
        numbers({-r.height(), r.x(), r.bottom()});
        m_out.append("cm /Im").append(QByteArray::number(m_images.add(p.image()))).append(" Do Q\n");
    }

    // A text placed from its font's glyphs: joins the glyph string open on
    // the same baseline in the same font and colour.
    void glyphLine(const Primitive& p)
    {
        RawFonts::Entry& font = *m_line.font;
        if (font.id < 0)
            font.id = faceOf(font.raw);
        std::vector<char32_t>& marks = m_use.of(font.id, m_faces[size_t(font.id)]->glyphCount);
        for (qsizetype i = 0; i < m_line.glyphs.size(); ++i) {
            const quint32 g = m_line.glyphs[i];
            if (g < marks.size() && (!marks[g] || marks[g] == pdf::GlyphUse::kNoCharacter))
                marks[g] = p.text.at(m_line.first + i).unicode();
        }
        glyphs(font.id, font.raw.pixelSize(), p.color(), m_line.baseline, m_line.glyphs.constData(),
               m_line.x.constData(), m_line.glyphs.size());
    }

    // A text that wraps, breaks lines, underlines or needs another font for
    // some character: laid out as the screen lays it out, and kept to its
    // box as the screen keeps it.
    void laidOutText(const Primitive& p, const QRectF& r)
    {
        const LaidOut& laid = laidOut(p, r.width());
        const int align = p.alignment() ? p.alignment() : int(Qt::AlignLeft | Qt::AlignVCenter);
        double top = r.top();
        if (align & Qt::AlignBottom)
            top = r.bottom() - laid.height;
        else if (align & Qt::AlignVCenter)
            top = r.top() + (r.height() - laid.height) / 2;
        // A memo stays in its box, give or take a quarter line; other texts
        // are cut at the box's sides only.
        const QRectF clip = p.wordWrap() ? r.adjusted(0, 0, 0, 0.25 * laid.fontHeight) : r.adjusted(0, -r.height(), 0, r.height());
        endText();
        m_out.append("q ");
        numbers({clip.x(), clip.y(), clip.width(), clip.height()}, "re W n\n");
        for (const LaidOutLine& line : laid.lines) {
            double left = r.left();
            if (align & Qt::AlignRight)
                left = r.right() - line.advance;
            else if (align & Qt::AlignHCenter)
                left = r.left() + (r.width() - line.advance) / 2;
            for (const LaidOutRun& run : line.runs)
                glyphRun(p, run, left, top);
        }
        endText();
        m_out.append("Q\n");
        // What the clip's q/Q restored is no longer known.
        forgetState();
    }

    // One run of a laid-out line: its glyphs at their places, the characters
    // they show, and where its underline goes.
    struct LaidOutRun {
        int face = -1;
        double pixelSize = 0;
        double y = 0;
        QList<quint32> glyphs;
        std::vector<double> x;
        std::vector<std::pair<quint32, char32_t>> characters;   // glyph made by one character
        bool underline = false;
        double underlineLeft = 0, underlineWidth = 0, underlineOffset = 0, underlineThickness = 0;
    };
    struct LaidOutLine {
        double advance = 0;
        std::vector<LaidOutRun> runs;
    };
    struct LaidOut {
        double height = 0;
        double fontHeight = 0;
        std::vector<LaidOutLine> lines;
    };
    struct LayoutKey {
        QString text;
        FontSpec font;
        bool wrap = false;
        double width = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    friend size_t qHash(const LayoutKey& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.text, k.font.family, k.font.pointSize, k.font.bold, k.font.italic, k.font.underline, k.wrap, k.width);
    }

    // The text laid out in its font and box width. A long report draws the
    // same destination lists and reasons thousands of times: each is laid
    // out once per writer.
    const LaidOut& laidOut(const Primitive& p, double width)
    {
        LayoutKey key{p.text, p.font(), p.wordWrap(), p.wordWrap() ? width : 0};
        const auto known = m_laidOut.constFind(key);
        if (known != m_laidOut.constEnd())
            return *known;
        const QFont font = qtFont(p.font(), kScale, kLayoutDpi);
        const QFontMetricsF metrics(font, layoutDevice());
        QString text = p.text;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, font, layoutDevice());
        QTextOption option;
        option.setWrapMode(p.wordWrap() ? QTextOption::WrapAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        // Lines as the painter's drawText makes them: the font's leading
        // between lines, each line on a whole device unit.
        layout.beginLayout();
        const double leading = metrics.leading();
        double height = -leading;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(p.wordWrap() ? std::max(0.0, width) : 1e7);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        LaidOut laid;
        laid.height = height;
        laid.fontHeight = metrics.height();
        const QList<uint> characters = text.toUcs4();
        for (int l = 0; l < layout.lineCount(); ++l) {
            const QTextLine line = layout.lineAt(l);
            LaidOutLine& out = laid.lines.emplace_back();
            out.advance = line.horizontalAdvance();
            for (const QGlyphRun& run : line.glyphRuns())
                if (!run.glyphIndexes().isEmpty())
                    out.runs.push_back(laidOutRun(run, characters));
        }
        if (m_laidOut.size() >= 4096)
            m_laidOut.clear();   // mostly distinct texts: nothing to gain from keeping them
        return *m_laidOut.insert(std::move(key), std::move(laid));
    }

    LaidOutRun laidOutRun(const QGlyphRun& run, const QList<uint>& characters)
    {
        const QRawFont raw = run.rawFont();
        LaidOutRun out;
        out.face = faceOf(raw);
        out.pixelSize = raw.pixelSize();
        out.glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        out.y = positions.first().y();
        out.x.resize(size_t(positions.size()));
        for (qsizetype i = 0; i < positions.size(); ++i)
            out.x[size_t(i)] = positions[i].x();
        // The character of each glyph, where one character makes it.
        const QSet<quint32> drawn(out.glyphs.begin(), out.glyphs.end());
        for (const char32_t c : characters) {
            const QList<quint32> g = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
            if (g.size() == 1 && drawn.contains(g[0]))
                out.characters.emplace_back(g[0], c);
        }
        out.underline = run.underline();
        if (out.underline) {
            const QRectF bounds = run.boundingRect();
            // Where Qt's painter puts it: a line of the font's thickness
            // centred half a unit below the next whole unit under the
            // font's underline position, kept within the descent.
            const double thickness = raw.lineThickness();
            double offset = raw.underlinePosition();
            if (offset <= raw.descent())
                offset = std::min(std::ceil(offset) + 0.5, raw.descent() - 0.5);
            out.underlineLeft = bounds.left();
            out.underlineWidth = bounds.width();
            out.underlineOffset = offset - thickness / 2;
            out.underlineThickness = thickness;
        }
        return out;
    }

    // One run of a laid-out line, its glyphs placed from `left`, `top`.
    void glyphRun(const Primitive& p, const LaidOutRun& run, double left, double top)
    {
        std::vector<char32_t>& marks = m_use.of(run.face, m_faces[size_t(run.face)]->glyphCount);
        for (const auto& [g, c] : run.characters)
            if (g < marks.size())
                marks[g] = c;
        for (const quint32 g : run.glyphs)
            if (g < marks.size() && !marks[g])
                marks[g] = pdf::GlyphUse::kNoCharacter;
        m_runX.resize(run.x.size());
        for (size_t i = 0; i < run.x.size(); ++i)
            m_runX[i] = left + run.x[i];
        glyphs(run.face, run.pixelSize, p.color(), top + run.y, run.glyphs.constData(), m_runX.data(), run.glyphs.size());
        if (run.underline) {
            endText();
            fill(p.color(), m_out);
            numbers({left + run.underlineLeft, top + run.y + run.underlineOffset, run.underlineWidth, run.underlineThickness},
                    "re f\n");
        }
    }

    int faceOf(const QRawFont& raw)
    {
        const pdf::FontFace* face = nullptr;
        const int id = m_fonts.add(raw, &face);
        if (m_faces.size() <= size_t(id))
            m_faces.resize(size_t(id) + 1);
        m_faces[size_t(id)] = face;
        return id;
    }

    // Glyphs at their own places on one baseline: one TJ string, with a
    // shift only where a glyph is not where the one before left the pen.
    void glyphs(int font, double size, Color color, double baseline, const quint32* glyphs, const double* x, qsizetype count)
    {
        if (count == 0 || size <= 0)
            return;
        QByteArray& out = m_text;
        m_inText = true;
        if (!sameFill(color)) {
            endString();
            fill(color, out);
        }
        if (font != m_font || size != m_size) {
            endString();
            out.append("/F").append(QByteArray::number(font)).append(' ');
            appendNumber(out, size);
            out.append(" Tf\n");
            m_font = font;
            m_size = size;
        }
        if (!m_inString || baseline != m_baseline) {
            endString();
            out.append("1 0 0 -1 ");
            appendNumber(out, x[0]);
            out.append(' ');
            appendNumber(out, baseline);
            out.append(" Tm [");
            m_inString = true;
            m_inHex = false;
            m_baseline = baseline;
            m_pen = x[0];
        }
        const std::vector<quint16>& widths = m_faces[size_t(font)]->widths;
        // Written into plain memory and appended once: an append per glyph
        // was a fifth of the page writer's work.
        constexpr qsizetype kMostPerGlyph = 1 + 24 + 1 + 4;     // ")", a shift, "(", the code escaped
        const qsizetype start = out.size();
        out.resize(start + count * kMostPerGlyph);
        char* w = out.data() + start;
        for (qsizetype i = 0; i < count; ++i) {
            const long long shift = pdf::roundHalfAway((m_pen - x[i]) * 1000 / size);
            if (shift != 0) {
                if (m_inHex) {
                    *w++ = ')';
                    m_inHex = false;
                }
                w = std::to_chars(w, w + 24, shift).ptr;
                m_pen -= shift * size / 1000;
            }
            if (!m_inHex) {
                *w++ = '(';
                m_inHex = true;
            }
            // The code's two bytes as they are, half the size of hex: only
            // the string's own delimiters, its escape and a carriage return
            // (which a reader would take for a line end) are escaped.
            const quint32 g = glyphs[i];
            for (const unsigned char b : {(unsigned char)((g >> 8) & 0xff), (unsigned char)(g & 0xff)}) {
                if (b == '(' || b == ')' || b == '\\') {
                    *w++ = '\\';
                    *w++ = char(b);
                } else if (b == '\r') {
                    *w++ = '\\';
                    *w++ = 'r';
                } else {
                    *w++ = char(b);
                }
            }
            m_pen += (g < widths.size() ? widths[g] : 0) * size / 1000;
        }
        out.resize(w - out.data());
    }

    void endString()
    {
        if (!m_inString)
            return;
        if (m_inHex)
            m_text.append(')');
        m_text.append("] TJ\n");
        m_inString = m_inHex = false;
    }

    // Writes the pending text object.
    void endText()
    {
        endString();
        if (m_inText) {
            m_out.append("BT\n").append(m_text).append("ET\n");
            m_text.resize(0);
        }
        m_inText = false;
    }

    bool sameFill(Color c) const { return m_fill && c == *m_fill; }

    // Sets the fill colour, on the page or in the text object being made.
    void fill(Color c, QByteArray& out)
    {
        if (sameFill(c))
            return;
        colour(out, c);
        out.append("rg\n");
        m_fill = c;
    }

    void stroke(Color c, double widthMm)
    {
        if (!m_stroke || !(c == *m_stroke)) {
            colour(m_out, c);
            m_out.append("RG\n");
            m_stroke = c;
        }
        const double width = std::max(widthMm * kScale, 0.0);
        if (width != m_lineWidth) {
            numbers({width}, "w\n");
            m_lineWidth = width;
        }
    }

    static void colour(QByteArray& out, Color c)
    {
        const QRgb rgb = c.rgba();
        appendNumber(out, qRed(rgb) / 255.0, 3);
        out.append(' ');
        appendNumber(out, qGreen(rgb) / 255.0, 3);
        out.append(' ');
        appendNumber(out, qBlue(rgb) / 255.0, 3);
        out.append(' ');
    }

    // Numbers, each followed by a space, then `tail`: written into the page's
    // memory with one resize, as an append per number was a fifth of the
    // writer's work on a page of cells.
    template <size_t N>
    void numbers(const double (&values)[N], std::string_view tail = {})
    {
        const qsizetype start = m_out.size();
        m_out.resize(start + qsizetype(N) * (pdf::kNumberChars + 1) + qsizetype(tail.size()));
        char* w = m_out.data() + start;
        for (const double v : values) {
            w = pdf::formatNumber(w, v);
            *w++ = ' ';
        }
        w = std::copy(tail.begin(), tail.end(), w);
        m_out.resize(w - m_out.constData());
    }

    // What a new page, or a restored state, holds: the defaults, which are
    // not assumed.
    void forgetState()
    {
        m_inText = m_inString = m_inHex = false;
        m_text.resize(0);
        m_font = -1;
        m_size = 0;
        m_fill.reset();
        m_stroke.reset();
        m_lineWidth = -1;
    }

    pdf::Fonts& m_fonts;
    Images& m_images;
    pdf::GlyphUse& m_use;
    RawFonts m_rawFonts;
    std::vector<const pdf::FontFace*> m_faces;
    GlyphLine m_line;
    QHash<LayoutKey, LaidOut> m_laidOut;
    std::vector<double> m_runX;     // a run's glyph places on the page
    QByteArray m_out;
    QByteArray m_text;              // the text object being made
    bool m_inText = false, m_inString = false, m_inHex = false;
    int m_font = -1;
    double m_size = 0, m_baseline = 0, m_pen = 0, m_lineWidth = -1;
    std::optional<Color> m_fill, m_stroke;
};

QByteArray imageObject(pdf::File& file, const QImage& picture, pdf::Deflater& deflate)
{
    const bool alpha = picture.hasAlphaChannel();
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    QByteArray mask;
    if (alpha) {
        const QImage a = picture.convertToFormat(QImage::Format_Alpha8);
        QByteArray bytes;
        bytes.reserve(qsizetype(a.width()) * a.height());
        for (int y = 0; y < a.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(a.constScanLine(y)), a.width());
        const int number = file.reserve();
        file.stream(number,
                    " /Type /XObject /Subtype /Image /Width " + QByteArray::number(a.width()) + " /Height "
                        + QByteArray::number(a.height())
                        + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                    deflate(bytes));
        mask = " /SMask " + QByteArray::number(number) + " 0 R";
    }
    const int number = file.reserve();
    file.stream(number,
                " /Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height "
                    + QByteArray::number(rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8" + mask
                    + " /Filter /FlateDecode",
                deflate(pixels));
    return QByteArray::number(number);
}

// Bookmarks: each node points at its page, at its height there.
struct OutlineWriter {
    pdf::File& file;
    const std::vector<int>& pageObjects;
    const std::vector<double>& pageHeights; // points

    // Writes `nodes` under `parent`; returns how many items are visible under it.
    int children(int parent, const std::vector<OutlineNode>& nodes, int& first, int& last)
    {
        std::vector<int> numbers;
        for (size_t i = 0; i < nodes.size(); ++i)
            numbers.push_back(file.reserve());
        int count = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const OutlineNode& node = nodes[i];
            const size_t page = size_t(std::clamp(node.page, 0, int(pageObjects.size()) - 1));
            int childFirst = 0, childLast = 0;
            const int below = children(numbers[i], node.children, childFirst, childLast);
            QByteArray item = "<< /Title " + pdf::textString(node.title) + " /Parent " + QByteArray::number(parent)
                + " 0 R /Dest [" + QByteArray::number(pageObjects[page]) + " 0 R /XYZ null ";
            pdf::appendNumber(item, pageHeights[page] - std::max(0.0, node.y) * kPointsPerMm);
            item.append(" null]");
            if (i > 0)
                item.append(" /Prev ").append(QByteArray::number(numbers[i - 1])).append(" 0 R");
            if (i + 1 < nodes.size())
                item.append(" /Next ").append(QByteArray::number(numbers[i + 1])).append(" 0 R");
            if (below > 0)
                item.append(" /First ").append(QByteArray::number(childFirst)).append(" 0 R /Last ")
                    .append(QByteArray::number(childLast)).append(" 0 R /Count ").append(QByteArray::number(below));
            item.append(" >>");
            file.object(numbers[i], item);
            count += 1 + below;
        }
        first = numbers.empty() ? 0 : numbers.front();
        last = numbers.empty() ? 0 : numbers.back();
        return count;
    }
};

// Below this many pages a second thread costs more than it saves.
constexpr int kPagesForThreads = 8;

} // namespace

void writePdfDocument(const Document& document, QIODevice& out)
{
    // A document without pages still makes a file with one empty page.
    Document blank;
    const Document& source = document.pageCount() > 0 ? document : blank;
    if (document.pageCount() == 0)
        blank.appendPage(QSizeF(210, 297));
    const int pages = source.pageCount();

    pdf::Fonts fonts;
    Images images;
    std::vector<QByteArray> contents(static_cast<size_t>(pages));
    const int threads = pages >= kPagesForThreads ? std::clamp(QThread::idealThreadCount(), 1, 4) : 1;
    std::vector<pdf::GlyphUse> uses(static_cast<size_t>(threads));
    std::vector<std::exception_ptr> errors(static_cast<size_t>(threads));
    std::atomic<int> next{0};
    const auto work = [&](int t) {
        try {
            pdf::Deflater deflate;
            ContentWriter writer(fonts, images, uses[size_t(t)]);
            for (int i = next++; i < pages; i = next++)
                contents[size_t(i)] = deflate(writer.page(source.page(i)));
        } catch (...) {
            errors[size_t(t)] = std::current_exception();
            next = pages;
        }
    };
    // Qt's own threads: a plain thread that touches Qt is adopted by it, and
    // under MinGW's thread-local storage that adoption's clean-up crashes.
    std::vector<std::unique_ptr<QThread>> helpers;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(QThread::create(work, t));
        helpers.back()->start();
    }
    work(0);
    for (const std::unique_ptr<QThread>& h : helpers)
        h->wait();
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
    for (int t = 1; t < threads; ++t)
        uses[0].merge(uses[size_t(t)]);

    pdf::File file(out);
    const int catalog = file.reserve(), pageTree = file.reserve(), resources = file.reserve(), info = file.reserve();
    std::vector<int> pageObjects;
    std::vector<double> pageHeights;
    QByteArray kids;
    for (int i = 0; i < pages; ++i) {
        const int page = file.reserve(), content = file.reserve();
        const QSizeF size = pagePoints(source.page(i));
        QByteArray body = "<< /Type /Page /Parent " + QByteArray::number(pageTree) + " 0 R /MediaBox [0 0 ";
        pdf::appendNumber(body, size.width());
        body.append(' ');
        pdf::appendNumber(body, size.height());
        body.append("] /Resources ").append(QByteArray::number(resources)).append(" 0 R /Contents ")
            .append(QByteArray::number(content)).append(" 0 R >>");
        file.object(page, body);
        file.stream(content, " /Filter /FlateDecode", contents[size_t(i)]);
        contents[size_t(i)] = QByteArray();
        kids.append(QByteArray::number(page)).append(" 0 R ");
        pageObjects.push_back(page);
        pageHeights.push_back(size.height());
    }
    file.object(pageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");

    const QByteArray fontEntries = fonts.write(file, uses[0]);
    QByteArray imageEntries;
    pdf::Deflater deflate;
    for (size_t i = 0; i < images.all().size(); ++i)
        imageEntries.append("/Im").append(QByteArray::number(qsizetype(i))).append(' ')
            .append(imageObject(file, *images.all()[i], deflate)).append(" 0 R ");
    file.object(resources, "<< /ProcSet [/PDF /Text /ImageC] /Font << " + fontEntries + ">> /XObject << "
                               + imageEntries + ">> >>");

    QByteArray catalogBody = "<< /Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R";
    if (!document.outline().empty()) {
        const int root = file.reserve();
        OutlineWriter writer{file, pageObjects, pageHeights};
        int first = 0, last = 0;
        const int count = writer.children(root, document.outline(), first, last);
        file.object(root, "<< /Type /Outlines /First " + QByteArray::number(first) + " 0 R /Last "
                              + QByteArray::number(last) + " 0 R /Count " + QByteArray::number(count) + " >>");
        catalogBody.append(" /Outlines ").append(QByteArray::number(root)).append(" 0 R /PageMode /UseOutlines");
    }
    file.object(catalog, catalogBody + " >>");

    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QByteArray subject =
        document.subject().isEmpty() ? QByteArray() : " /Subject " + pdf::textString(document.subject());
    file.object(info, "<< /Title " + pdf::textString(document.title()) + subject + " /Creator " + pdf::textString(QStringLiteral("R08"))
                          + " /Producer " + pdf::textString(QStringLiteral("R08"))
                          + " /CreationDate (D:" + now.toLatin1() + "Z) >>");
    file.finish(catalog, info);
}

} // namespace report
