#pragma once
#include <QByteArray>

namespace embedded::demo {

// A company logo as a Windows BMP file (drawn, no text). variant picks the colours.
QByteArray logoBmp(int variant);

// The 8-byte graphic header some ERP tools put before a stored picture.
QByteArray withGraphicHeader(const QByteArray& bmp);

} // namespace embedded::demo
