#include "PdfFonts.h"

#include "ReportError.h"
#include "PdfFile.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace report::pdf {

namespace {

int u16(const QByteArray& t, int at)
{
    return at + 2 <= t.size() ? (quint8(t[at]) << 8) | quint8(t[at + 1]) : 0;
}

int s16(const QByteArray& t, int at)
{
    return qint16(u16(t, at));
}

QByteArray num(double v)
{
    QByteArray out;
    appendNumber(out, v);
    return out;
}

// Every table a TrueType or OpenType face may hold that a subset can keep.
constexpr const char* kTables[] = {"head", "hhea", "hmtx", "maxp", "cmap", "post", "name", "OS/2", "glyf", "loca",
                                   "cvt ", "fpgm", "prep", "gasp", "CFF ", "CFF2", "VORG", "vhea", "vmtx", "hdmx",
                                   "fvar", "gvar", "avar", "HVAR", "VVAR", "MVAR", "STAT", "COLR", "CPAL", "sbix",
                                   "CBDT", "CBLC", "SVG "};

quint32 tagOf(const char* t)
{
    return HB_TAG(t[0], t[1], t[2], t[3]);
}

QByteArray table(const FontFace& face, const char* tag)
{
    const auto it = face.tables.find(tagOf(tag));
    return it == face.tables.end() ? QByteArray() : it->second;
}

// A face's tables as HarfBuzz reads them.
hb_blob_t* tableOf(hb_face_t*, hb_tag_t tag, void* user)
{
    const auto& tables = static_cast<const FontFace*>(user)->tables;
    const auto it = tables.find(tag);
    if (it == tables.end())
        return nullptr;
    return hb_blob_create(it->second.constData(), unsigned(it->second.size()), HB_MEMORY_MODE_READONLY, nullptr,
                          nullptr);
}

struct HbFace {
    hb_face_t* face;
    explicit HbFace(const FontFace& f) : face(hb_face_create_for_tables(tableOf, const_cast<FontFace*>(&f), nullptr)) {}
    ~HbFace() { hb_face_destroy(face); }
};

// The PostScript name, kept to the characters a PDF name may hold as they are.
QByteArray postScriptName(const HbFace& face, const QString& fallback)
{
    char buffer[128];
    unsigned size = sizeof buffer;
    QByteArray name;
    if (hb_ot_name_get_utf8(face.face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buffer) > 0)
        name = QByteArray(buffer, int(size));
    else
        name = fallback.toLatin1();
    QByteArray clean;
    for (const char c : name)
        if (c > 32 && c < 127 && !QByteArray("()<>[]{}/%#").contains(c))
            clean.append(c);
    return clean.isEmpty() ? QByteArray("Font") : clean;
}

// The six capitals before a subset's name, from the glyphs it holds.
QByteArray subsetTag(const std::vector<quint32>& glyphs, int font)
{
    size_t h = size_t(font) * 1000003u;
    for (const quint32 g : glyphs)
        h = h * 31 + g;
    QByteArray tag(6, 'A');
    for (int i = 0; i < 6; ++i, h /= 26)
        tag[i] = char('A' + h % 26);
    return tag;
}

QByteArray toUnicode(const std::vector<quint32>& glyphs, const std::vector<char32_t>& marks)
{
    QByteArray map("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    std::vector<std::pair<quint32, char32_t>> known;
    for (const quint32 g : glyphs)
        if (marks[g] != GlyphUse::kNoCharacter)
            known.emplace_back(g, marks[g]);
    char line[40];
    for (size_t i = 0; i < known.size(); i += 100) {
        const size_t n = std::min<size_t>(100, known.size() - i);
        map.append(QByteArray::number(qsizetype(n))).append(" beginbfchar\n");
        for (size_t k = i; k < i + n; ++k) {
            const char32_t c = known[k].second;
            if (c > 0xFFFF) {
                const char32_t v = c - 0x10000;
                std::snprintf(line, sizeof line, "<%04X> <%04X%04X>\n", unsigned(known[k].first),
                              unsigned(0xD800 + (v >> 10)), unsigned(0xDC00 + (v & 0x3FF)));
            } else {
                std::snprintf(line, sizeof line, "<%04X> <%04X>\n", unsigned(known[k].first), unsigned(c));
            }
            map.append(line);
        }
        map.append("endbfchar\n");
    }
    map.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    return map;
}

} // namespace

std::vector<char32_t>& GlyphUse::of(int font, int glyphCount)
{
    if (size_t(font) >= m_fonts.size())
        m_fonts.resize(size_t(font) + 1);
    std::vector<char32_t>& marks = m_fonts[size_t(font)];
    if (marks.size() < size_t(glyphCount))
        marks.resize(size_t(glyphCount), 0);
    return marks;
}

void GlyphUse::merge(const GlyphUse& other)
{
    for (size_t f = 0; f < other.m_fonts.size(); ++f) {
        const std::vector<char32_t>& theirs = other.m_fonts[f];
        std::vector<char32_t>& mine = of(int(f), int(theirs.size()));
        for (size_t g = 0; g < theirs.size(); ++g)
            if (theirs[g] && (!mine[g] || mine[g] == kNoCharacter))
                mine[g] = theirs[g];
    }
}

int Fonts::add(const QRawFont& raw, const FontFace** face)
{
    const QByteArray key = (raw.familyName() + QLatin1Char('\x1f') + raw.styleName()).toUtf8() + '\x1f'
        + QByteArray::number(raw.weight()) + '\x1f' + QByteArray::number(int(raw.style()));
    std::lock_guard lock(m_mutex);
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    const int id = int(found - m_keys.begin());
    if (found == m_keys.end()) {
        FontFace added;
        for (const char* tag : kTables) {
            QByteArray data = raw.fontTable(tag);
            if (!data.isEmpty())
                added.tables.emplace(tagOf(tag), std::move(data));
        }
        added.name = raw.familyName() + QLatin1Char('-') + raw.styleName();
        const QByteArray head = table(added, "head"), hhea = table(added, "hhea"), hmtx = table(added, "hmtx");
        const int unitsPerEm = std::max(16, u16(head, 18));
        added.glyphCount = u16(table(added, "maxp"), 4);
        const int metrics = std::clamp(u16(hhea, 34), 1, std::max(1, added.glyphCount));
        added.widths.resize(size_t(std::max(added.glyphCount, 1)));
        int advance = 0;
        for (int g = 0; g < int(added.widths.size()); ++g) {
            if (g < metrics)
                advance = u16(hmtx, 4 * g);
            added.widths[size_t(g)] = quint16(std::lround(advance * 1000.0 / unitsPerEm));
        }
        m_faces.push_back(std::move(added));
        m_keys.push_back(key);
    }
    if (face)
        *face = &m_faces[size_t(id)];
    return id;
}

QByteArray Fonts::write(File& file, const GlyphUse& use)
{
    QByteArray resources;
    for (size_t f = 0; f < use.fonts().size() && f < m_faces.size(); ++f) {
        const std::vector<char32_t>& marks = use.fonts()[f];
        std::vector<quint32> glyphs;
        for (size_t g = 0; g < marks.size(); ++g)
            if (marks[g])
                glyphs.push_back(quint32(g));
        if (glyphs.empty())
            continue;
        const FontFace& face = m_faces[f];
        HbFace source(face);
        const bool cff = face.tables.count(tagOf("CFF ")) > 0;

        hb_subset_input_t* input = hb_subset_input_create_or_fail();
        if (!input)
            throw std::bad_alloc();
        hb_set_t* keep = hb_subset_input_glyph_set(input);
        hb_set_add(keep, 0);
        for (const quint32 g : glyphs)
            hb_set_add(keep, g);
        hb_set_t* characters = hb_subset_input_unicode_set(input);
        for (const quint32 g : glyphs)
            if (marks[g] != GlyphUse::kNoCharacter)
                hb_set_add(characters, marks[g]);
        // Glyph numbers stay as drawn; the viewer needs no layout tables.
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
        hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (const char* t : {"GSUB", "GPOS", "GDEF", "kern", "DSIG"})
            hb_set_add(drop, HB_TAG(t[0], t[1], t[2], t[3]));
        hb_face_t* subset = hb_subset_or_fail(source.face, input);
        hb_subset_input_destroy(input);
        if (!subset)
            throw ReportError(QStringLiteral("a fonte \"%1\" não pôde ser incorporada").arg(face.name));
        hb_blob_t* blob = hb_face_reference_blob(subset);
        unsigned length = 0;
        const char* bytes = hb_blob_get_data(blob, &length);
        const QByteArray program(bytes, int(length));
        hb_blob_destroy(blob);
        hb_face_destroy(subset);

        const QByteArray name = subsetTag(glyphs, int(f)) + '+' + postScriptName(source, face.name);
        const QByteArray head = table(face, "head"), hhea = table(face, "hhea"), os2 = table(face, "OS/2"),
                         post = table(face, "post");
        const double em = 1000.0 / std::max(16, u16(head, 18));
        const double italicAngle = s16(post, 4) + u16(post, 6) / 65536.0;
        const int ascent = s16(hhea, 4), descent = s16(hhea, 6);
        const int capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : ascent;

        const int type0 = file.reserve(), cid = file.reserve(), descriptor = file.reserve(), program_ = file.reserve(),
                  cmap = file.reserve();
        file.object(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                               + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid)
                               + " 0 R] /ToUnicode " + QByteArray::number(cmap) + " 0 R >>");
        QByteArray widths("[");
        for (size_t i = 0; i < glyphs.size();) {
            size_t j = i;
            widths.append(QByteArray::number(glyphs[i])).append(" [");
            for (; j < glyphs.size() && glyphs[j] == glyphs[i] + (j - i); ++j)
                widths.append(j > i ? " " : "").append(QByteArray::number(face.widths[glyphs[j]]));
            widths.append("] ");
            i = j;
        }
        widths.append(']');
        file.object(cid, "<< /Type /Font /Subtype /" + QByteArray(cff ? "CIDFontType0" : "CIDFontType2")
                             + " /BaseFont /" + name
                             + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                             + " /FontDescriptor " + QByteArray::number(descriptor) + " 0 R"
                             + (cff ? "" : " /CIDToGIDMap /Identity") + " /DW 0 /W " + widths + " >>");
        file.object(descriptor,
                    "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(italicAngle ? 68 : 4)
                        + " /FontBBox [" + num(s16(head, 36) * em) + ' ' + num(s16(head, 38) * em) + ' '
                        + num(s16(head, 40) * em) + ' ' + num(s16(head, 42) * em) + "] /ItalicAngle "
                        + num(italicAngle) + " /Ascent " + num(ascent * em) + " /Descent " + num(descent * em)
                        + " /CapHeight " + num(capHeight * em) + " /StemV 80 /"
                        + (cff ? "FontFile3 " : "FontFile2 ") + QByteArray::number(program_) + " 0 R >>");
        Deflater deflate;
        if (cff)
            file.stream(program_, " /Subtype /OpenType /Filter /FlateDecode", deflate(program));
        else
            file.stream(program_, " /Length1 " + QByteArray::number(program.size()) + " /Filter /FlateDecode",
                        deflate(program));
        file.stream(cmap, " /Filter /FlateDecode", deflate(toUnicode(glyphs, marks)));
        resources.append("/F").append(QByteArray::number(qsizetype(f))).append(' ')
            .append(QByteArray::number(type0)).append(" 0 R ");
    }
    return resources;
}

} // namespace report::pdf
