#pragma once
// Fonts in a PDF file: each face drawn with is embedded once, cut down to
// the glyphs drawn (HarfBuzz's subsetter), addressed by glyph number
// (Identity-H), with a character map so that text can be searched and copied.

#include <QByteArray>
#include <QRawFont>

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace report::pdf {

class File;

struct FontFace {
    // The face's tables, read on the thread that drew with it: a raw font's
    // engine belongs to its thread's font cache.
    std::map<quint32, QByteArray> tables;
    QString name;                   // family and style, when the face names none
    int glyphCount = 0;
    std::vector<quint16> widths;    // advance of each glyph, 1000 units an em
};

// Glyphs drawn, by font and glyph number, with the character each stands
// for: what one thread drew, merged at the end.
class GlyphUse {
public:
    static constexpr char32_t kNoCharacter = 0xFFFFFFFF;
    // The marks of font `font`: zero for a glyph not drawn.
    std::vector<char32_t>& of(int font, int glyphCount);
    void merge(const GlyphUse& other);
    const std::vector<std::vector<char32_t>>& fonts() const { return m_fonts; }

private:
    std::vector<std::vector<char32_t>> m_fonts;
};

class Fonts {
public:
    // The number of `raw`'s face in this file, the same for every size of
    // it. Safe from any thread; the face stays where it is.
    int add(const QRawFont& raw, const FontFace** face = nullptr);
    // Writes the faces `use` marks; returns the entries of the /Font
    // resource dictionary ("/F0 12 0 R ..."). Throws ReportError when a
    // face cannot be cut down.
    QByteArray write(File& file, const GlyphUse& use);

private:
    std::mutex m_mutex;
    std::deque<FontFace> m_faces;
    std::vector<QByteArray> m_keys;
};

} // namespace report::pdf
