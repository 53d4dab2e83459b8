#include "TextMetrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>

namespace report {

QFont qtFont(const FontSpec& spec, double scale, double deviceDpi)
{
    QFont f(spec.family);
    f.setPointSizeF(std::max(0.01, spec.pointSize * 25.4 * scale / deviceDpi));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Unhinted outlines measure the same at every size: what is laid out is what prints.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = int(kLayoutDpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return &device;
}

double wrappedTextHeight(const QString& text, const FontSpec& font, double width)
{
    const double unitsPerMm = kLayoutDpi / 25.4;
    const QFont f = qtFont(font, unitsPerMm, kLayoutDpi);
    const QFontMetricsF fm(f, layoutDevice());
    if (text.isEmpty())
        return fm.height() / unitsPerMm;
    const QRectF box(0, 0, std::max(width, 0.1) * unitsPerMm, 1e9);
    const QRectF r = fm.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, text);
    return r.height() / unitsPerMm;
}

qsizetype wrappedTextFit(const QString& text, const FontSpec& font, double width, double height)
{
    const double unitsPerMm = kLayoutDpi / 25.4;
    QTextLayout layout(text, qtFont(font, unitsPerMm, kLayoutDpi), layoutDevice());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const double lineWidth = std::max(width, 0.1) * unitsPerMm;
    const double limit = height * unitsPerMm;
    double y = 0;
    qsizetype fit = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        if (fit > 0 && y + line.height() > limit + 1e-6)
            break;
        y += line.height();
        fit = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return std::max<qsizetype>(fit, std::min<qsizetype>(1, text.size()));
}

} // namespace report
