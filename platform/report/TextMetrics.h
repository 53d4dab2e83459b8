#pragma once
// Fonts and text measurement shared by the generator and the painter, so a
// memo wraps on paper where the layout measured it.

#include "PageModel.h"

#include <QFont>

class QPaintDevice;

namespace report {

// The Qt font for `spec`, sized so that it draws at its true size on a device
// of `deviceDpi` where one millimetre is `scale` device units.
QFont qtFont(const FontSpec& spec, double scale, double deviceDpi);

// The device texts are measured on, 720 units an inch.
constexpr double kLayoutDpi = 720;
QPaintDevice* layoutDevice();

// Height in mm of `text` laid out in `width` mm, wrapping at any character.
double wrappedTextHeight(const QString& text, const FontSpec& font, double width);

// How many characters of `text`, wrapped in `width` mm, fit in `height` mm:
// whole lines only, and at least one line so that a caller always advances.
qsizetype wrappedTextFit(const QString& text, const FontSpec& font, double width, double height);

} // namespace report
