#pragma once
// A single line of text placed straight from the font's glyphs and advances:
// no text layout per cell, which is most of the cost of a page full of cells.
// The screen, the printer and the PDF file place cell texts the same way.

#include "PageModel.h"

#include <QList>
#include <QRawFont>

#include <memory>
#include <vector>

namespace report {

// Fonts as raw fonts at an exact pixel size, kept for the pages of one job.
// One per thread: raw fonts are not shared between threads.
class RawFonts {
public:
    RawFonts();
    ~RawFonts();
    RawFonts(const RawFonts&) = delete;
    RawFonts& operator=(const RawFonts&) = delete;

    struct Entry {
        QRawFont raw;
        int id = -1;                // free for the caller (a PDF font's number)
        std::vector<double> advances;   // by glyph index, once asked; negative: not yet
        std::vector<quint32> glyphOf;   // by Latin character, once asked
    };
    // The font of `spec` at `pixelSize` device units; raw.isValid() is false
    // when the system has no such font.
    Entry& get(const FontSpec& spec, double pixelSize);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Device units per millimetre from which glyph positions are whole units (300 dpi).
constexpr double kSnapScale = 300 / 25.4;

// Where a text primitive's text goes in its box `r` (device units): text in
// a framed cell keeps off the frame, so neighbouring cells do not read as one.
QRectF textBox(const Primitive& p, const QRectF& r, double scale);

struct GlyphLine {
    RawFonts::Entry* font = nullptr;
    double baseline = 0;            // device units
    double left = 0;                // where the text starts, before any glyph is cut
    QList<quint32> glyphs;
    QList<double> x;                // each glyph's left edge, device units
    qsizetype first = 0;            // the kept glyphs are characters first, first+1, ... of the text
    std::vector<quint32> textGlyphs;    // of every character of the text, kept ones or not
    std::vector<double> advances;       // of those glyphs
};

// Places `p`'s text in the box `r` (device units, `scale` units a mm) by its
// alignment. Glyphs outside the box are left out, as a fixed-width text is
// cut at its box's sides: no clip path is needed and nothing runs into the
// next cell. With `snap` glyphs sit on whole device units. False when the
// text needs the full text layout (wrapping, several lines, a character the
// font lacks, underline): `out` is then unspecified.
bool placeGlyphLine(const Primitive& p, const QRectF& r, double scale, bool snap, RawFonts& fonts, GlyphLine& out);

} // namespace report
