#include "TextMetrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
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

namespace {

// A measured height, by what decides it.
struct HeightKey {
    QString text;
    FontSpec font;
    double width;
    bool operator==(const HeightKey&) const = default;
};

size_t qHash(const HeightKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font.family, k.font.pointSize, k.font.bold, k.font.italic, k.font.underline, k.width);
}

double measuredHeight(const QString& text, const FontSpec& font, double width)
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

} // namespace

double wrappedTextHeight(const QString& text, const FontSpec& font, double width)
{
    // A long report measures the same few texts (a destination list, a
    // reason) tens of thousands of times; laying each out again was most of
    // the band layout's time.
    static QMutex mutex;
    static QHash<HeightKey, double> heights;
    const QMutexLocker lock(&mutex);
    HeightKey key{text, font, width};
    const auto it = heights.constFind(key);
    if (it != heights.constEnd())
        return *it;
    const double h = measuredHeight(text, font, width);
    if (heights.size() >= 4096)
        heights.clear();   // a report of mostly distinct texts gains nothing from keeping them
    heights.insert(std::move(key), h);
    return h;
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
