#pragma once
#include <QByteArray>
#include <QImage>
#include <memory>

namespace data { class Connection; }

namespace db {

// The current company's logo, or null (no row, no logo, unreadable bytes,
// connection failure). Never throws; the caller owns the image. When a logo
// is stored but cannot be read, or the read fails, `problema` (if given)
// says why, so the caller can tell the user the report goes without it.
std::unique_ptr<QImage> CarregaLogotipoEmpresa(data::Connection& conexao, QString* problema = nullptr);

// Decodes stored logo bytes: a BMP file, optionally behind the 8-byte graphic
// header. Null for anything else, for a truncated bitmap, or one larger than
// kMaxLogoPixels / kMaxLogoSide.
std::unique_ptr<QImage> imagemDoLogotipo(const QByteArray& bytes);

inline constexpr qint64 kMaxLogoPixels = 16LL * 1024 * 1024;
inline constexpr int kMaxLogoSide = 8192;

} // namespace db
