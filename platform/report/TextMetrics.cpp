#include "TextMetrics.h"

#include <QFontMetricsF>
#include <QImage>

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

namespace {
constexpr double kMeasureDpi = 720;

const QPaintDevice* measureDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = int(kMeasureDpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return &device;
}
} // namespace

double wrappedTextHeight(const QString& text, const FontSpec& font, double width)
{
    const double unitsPerMm = kMeasureDpi / 25.4;
    const QFont f = qtFont(font, unitsPerMm, kMeasureDpi);
    const QFontMetricsF fm(f, measureDevice());
    if (text.isEmpty())
        return fm.height() / unitsPerMm;
    const QRectF box(0, 0, std::max(width, 0.1) * unitsPerMm, 1e9);
    const QRectF r = fm.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, text);
    return r.height() / unitsPerMm;
}

} // namespace report
