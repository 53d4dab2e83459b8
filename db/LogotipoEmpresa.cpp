#include "db/LogotipoEmpresa.h"

#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <cstdlib>

namespace db {
namespace {

quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
qint32 i32(const QByteArray& b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }

bool temCabecalhoGrafico(const QByteArray& b)
{
    return b.size() > 7 && u16(b, 0) == 1 && u16(b, 2) == 0x0100 && u32(b, 4) == static_cast<quint32>(b.size() - 8);
}

// Checks the BMP headers before any decoding: signature, a sane size, and an
// uncompressed pixel array that lies wholly inside the bytes.
bool bitmapPlausivel(const QByteArray& b)
{
    if (b.size() < 26 || b.at(0) != 'B' || b.at(1) != 'M')
        return false;
    const quint32 offBits = u32(b, 10);
    const quint32 dibSize = u32(b, 14);
    qint64 width = 0, height = 0;
    int bpp = 0;
    quint32 compression = 0;
    if (dibSize == 12) {
        width = u16(b, 18);
        height = u16(b, 20);
        bpp = u16(b, 24);
    } else if (dibSize >= 40 && b.size() >= 14 + 40) {
        width = i32(b, 18);
        height = std::llabs(i32(b, 22));
        bpp = u16(b, 28);
        compression = u32(b, 30);
    } else {
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxLogoSide || height > kMaxLogoSide || width * height > kMaxLogoPixels)
        return false;
    if (compression == 0 || compression == 3) {   // BI_RGB, BI_BITFIELDS
        if (bpp <= 0 || bpp > 32)
            return false;
        const qint64 stride = ((width * bpp + 31) / 32) * 4;
        if (static_cast<qint64>(offBits) + stride * height > b.size())
            return false;
    }
    return true;
}
}

std::unique_ptr<QImage> imagemDoLogotipo(const QByteArray& bytes)
{
    const QByteArray bmp = temCabecalhoGrafico(bytes) ? bytes.mid(8) : bytes;
    if (!bitmapPlausivel(bmp))
        return nullptr;
    QBuffer buf;
    buf.setData(bmp);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage img;
    if (!reader.read(&img) || img.isNull())
        return nullptr;
    return std::make_unique<QImage>(std::move(img));
}

std::unique_ptr<QImage> CarregaLogotipoEmpresa(data::Connection& conexao, QString* problema)
{
    const auto diz = [problema](const QString& texto) {
        if (problema)
            *problema = texto;
        return nullptr;
    };
    try {
        data::Query q(&conexao);
        q.setSql(QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"));
        q.open();
        if (q.rows().empty() || q.rows().front().empty())
            return nullptr;
        const QVariant logo = q.rows().front().front();
        if (logo.isNull())
            return nullptr;
        const QByteArray bytes = logo.toByteArray();
        if (std::unique_ptr<QImage> imagem = imagemDoLogotipo(bytes))
            return imagem;
        return diz(QStringLiteral("O logotipo da empresa não pôde ser lido (%1 bytes que não formam um bitmap válido).")
                       .arg(bytes.size()));
    } catch (const std::exception& e) {
        return diz(QStringLiteral("O logotipo da empresa não pôde ser lido: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        return diz(QStringLiteral("O logotipo da empresa não pôde ser lido."));
    }
}

} // namespace db
