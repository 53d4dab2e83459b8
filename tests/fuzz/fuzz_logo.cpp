// The logo decoder, over stored bytes with and without the 8-byte graphic
// header (the first input byte chooses). It never crashes, and an image it
// gives stays inside the size limits with every pixel readable.
#include "FuzzCheck.h"
#include "db/LogotipoEmpresa.h"

#include <QtEndian>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        QByteArray header(8, '\0');
        qToLittleEndian<quint16>(1, header.data());
        qToLittleEndian<quint16>(0x0100, header.data() + 2);
        // Bit 1 writes a wrong length: the header is then not recognised.
        qToLittleEndian<quint32>(quint32(bytes.size()) + ((data[0] & 2) ? 1 : 0), header.data() + 4);
        bytes.prepend(header);
    }
    const std::unique_ptr<QImage> img = db::imagemDoLogotipo(bytes);
    if (!img)
        return 0;
    fuzzCheck(!img->isNull(), "a null image was returned");
    fuzzCheck(img->width() <= db::kMaxLogoSide && img->height() <= db::kMaxLogoSide
                  && qint64(img->width()) * img->height() <= db::kMaxLogoPixels,
              "an image beyond the size limits was decoded");
    volatile QRgb sink = img->pixel(0, 0) ^ img->pixel(img->width() - 1, img->height() - 1);
    (void)sink;
    return 0;
}
