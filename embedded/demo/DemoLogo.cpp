#include "DemoLogo.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

namespace embedded::demo {

QByteArray logoBmp(int variant)
{
    const QColor main = variant == 1 ? QColor(0x8B, 0x1A, 0x1A) : QColor(0x1F, 0x5C, 0x2E);
    const QColor accent = variant == 1 ? QColor(0xD4, 0xA0, 0x17) : QColor(0x2B, 0x4C, 0x8C);
    QImage img(240, 96, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    // A stylised steer's head: face, horns, eyes.
    p.setBrush(main);
    p.drawEllipse(QRect(24, 22, 48, 60));
    QPainterPath horns;
    horns.moveTo(28, 34);
    horns.cubicTo(6, 30, 4, 10, 14, 6);
    horns.cubicTo(14, 18, 24, 24, 36, 26);
    horns.moveTo(68, 34);
    horns.cubicTo(90, 30, 92, 10, 82, 6);
    horns.cubicTo(82, 18, 72, 24, 60, 26);
    p.setBrush(accent);
    p.drawPath(horns);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(36, 40, 8, 8));
    p.drawEllipse(QRect(52, 40, 8, 8));
    // Bars standing for the company's name.
    p.setBrush(main);
    p.drawRect(96, 28, 128, 14);
    p.setBrush(accent);
    p.drawRect(96, 50, 100, 8);
    p.drawRect(96, 64, 72, 8);
    p.end();

    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}

QByteArray withGraphicHeader(const QByteArray& bmp)
{
    QByteArray head(8, '\0');
    qToLittleEndian<quint16>(1, head.data());
    qToLittleEndian<quint16>(0x0100, head.data() + 2);
    qToLittleEndian<quint32>(quint32(bmp.size()), head.data() + 4);
    return head + bmp;
}

} // namespace embedded::demo
