#pragma once
// The page model: what the generator yields and every painter draws.
// Pure data in millimetres from the page's top-left corner; no painting here.

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QObject>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "Sheet.h"

namespace report {

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

enum class PrimitiveKind { Text, Rect, Line, Image };

// A colour as the page model keeps it: 8-bit RGBA and whether it is set, half
// the size of a QColor (a long report holds hundreds of thousands of
// primitives). Reads and assigns as a QColor.
class Color {
public:
    Color() = default;                                  // not set, as QColor()
    Color(const QColor& c) : m_rgba(c.isValid() ? c.rgba() : 0), m_valid(c.isValid()) {}
    Color(Qt::GlobalColor c) : Color(QColor(c)) {}
    // Opaque black, the default of texts and lines, made without a QColor.
    static constexpr Color black() { return Color(0xff000000u, true); }
    operator QColor() const { return m_valid ? QColor::fromRgba(m_rgba) : QColor(); }
    bool isValid() const { return m_valid; }
    QRgb rgba() const { return m_rgba; }
    bool operator==(const Color&) const = default;
    friend bool operator==(const Color& a, const QColor& b) { return a == Color(b); }

private:
    constexpr Color(QRgb rgba, bool valid) : m_rgba(rgba), m_valid(valid) {}
    QRgb m_rgba = 0;
    bool m_valid = false;
};

// The edge of its box along which a line runs.
enum class LinePosition { Top, Bottom, Left, Right };

// What the primitives of one layout element have in common: all but their box
// and text. A long report draws hundreds of thousands of primitives from a few
// dozen elements, so primitives share these instead of each holding a copy.
struct PrimitiveStyle : QSharedData {
    PrimitiveKind kind = PrimitiveKind::Text;
    // Text
    FontSpec font;
    Color color = Color::black();
    int alignment = 0;              // Qt::Alignment flags
    bool wordWrap = false;          // wraps at any character (memos)
    bool outlined = false;          // Text: its box outlined with pen/penWidth (fill: its background)
    bool pageTotal = false;         // Text: shows the page count, filled in once the last page is known
    // Rect / Line
    Color fill;                     // invalid: no fill
    Color pen = Color::black();     // invalid: no outline
    double penWidth = 0.26;         // mm
    LinePosition edge = LinePosition::Top; // Line: the side of the box it runs along
    // Image (shared: the same picture on every page costs one copy)
    std::shared_ptr<const QImage> image;
    QString elementName;            // the layout element that produced it (tests, find)

    bool operator==(const PrimitiveStyle& o) const
    {
        return kind == o.kind && font == o.font && color == o.color && alignment == o.alignment
            && wordWrap == o.wordWrap && outlined == o.outlined && pageTotal == o.pageTotal && fill == o.fill
            && pen == o.pen && penWidth == o.penWidth && edge == o.edge && image == o.image
            && elementName == o.elementName;
    }
};

// A primitive's box in mm, kept in single precision: a long report holds
// hundreds of thousands of primitives, and a float is exact to well under a
// thousandth of a millimetre on any page. Reads and assigns as a QRectF.
class BoxMm {
public:
    BoxMm() = default;
    BoxMm(const QRectF& r) : m_x(float(r.x())), m_y(float(r.y())), m_width(float(r.width())), m_height(float(r.height())) {}
    operator QRectF() const { return QRectF(m_x, m_y, m_width, m_height); }
    QRectF toRectF() const { return *this; }

    double x() const { return m_x; }
    double y() const { return m_y; }
    double left() const { return m_x; }
    double top() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double right() const { return double(m_x) + double(m_width); }
    double bottom() const { return double(m_y) + double(m_height); }
    QPointF topLeft() const { return QPointF(m_x, m_y); }
    QSizeF size() const { return QSizeF(m_width, m_height); }
    void setWidth(double w) { m_width = float(w); }
    void setHeight(double h) { m_height = float(h); }
    void translate(double dx, double dy) { *this = toRectF().translated(dx, dy); }

private:
    float m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

// One thing drawn on a page: a box (mm), a text, and a shared style.
class Primitive {
public:
    Primitive() = default;
    Primitive(PrimitiveKind kind, const QRectF& rect, QString text = {}) : rect(rect), text(std::move(text))
    {
        if (kind != PrimitiveKind::Text)
            editStyle().kind = kind;
    }

    BoxMm rect;                     // box (mm); for lines the box whose edge they run along
    QString text;

    const PrimitiveStyle& style() const { return m_style ? *m_style : defaultStyle(); }
    // The style for changing, copied first when other primitives share it.
    PrimitiveStyle& editStyle();
    void setStyle(QExplicitlySharedDataPointer<PrimitiveStyle> style) { m_style = std::move(style); }
    bool sharesStyleWith(const Primitive& o) const { return m_style == o.m_style; }

    PrimitiveKind kind() const { return style().kind; }
    const FontSpec& font() const { return style().font; }
    Color color() const { return style().color; }
    int alignment() const { return style().alignment; }
    bool wordWrap() const { return style().wordWrap; }
    bool outlined() const { return style().outlined; }
    Color fill() const { return style().fill; }
    Color pen() const { return style().pen; }
    double penWidth() const { return style().penWidth; }
    const std::shared_ptr<const QImage>& image() const { return style().image; }
    const QString& elementName() const { return style().elementName; }
    // Line: from end to end of its box's edge (mm).
    QLineF line() const;

private:
    static const PrimitiveStyle& defaultStyle();
    QExplicitlySharedDataPointer<PrimitiveStyle> m_style;
};

struct Page {
    QSizeF size;                    // mm (A4 landscape: 297 x 210)
    std::vector<Primitive> items;
};

// Every primitive of a page whose element has this name, in drawing order.
std::vector<const Primitive*> findPrimitives(const Page& page, const QString& elementName);

struct OutlineNode {
    QString title;
    int page = 0;                   // 0-based page index
    double y = 0;                   // mm on that page
    std::vector<OutlineNode> children;
    int lastPage = -1;              // last page of what the node covers; -1: up to the next node
};

// A generated report, page by page. Pages are appended while the generator
// runs; viewers listen to pageAdded and may show page 0 before the end.
class Document : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int pageCount() const { return int(m_pages.size()); }
    const Page& page(int index) const { return m_pages.at(size_t(index)); }
    const std::vector<OutlineNode>& outline() const { return m_outline; }
    // Tables for a spreadsheet, filled while the report printed.
    const std::vector<Sheet>& sheets() const { return m_sheets; }
    bool isComplete() const { return m_complete; }
    QString title() const { return m_title; }
    QString subject() const { return m_subject; }

    // Generator side.
    void setTitle(const QString& t) { m_title = t; }
    void setSubject(const QString& s) { m_subject = s; }
    Page& appendPage(const QSizeF& size) {
        m_pages.push_back(Page{size, {}});
        return m_pages.back();
    }
    Page& pageRef(int index) { return m_pages.at(size_t(index)); }
    void publishPage(int index) { emit pageAdded(index); }
    // Drops pages laid out but never published (a block moved to a new page).
    void removePagesFrom(int index) { if (index < pageCount()) m_pages.resize(size_t(index)); }
    std::vector<OutlineNode>& outlineRef() { return m_outline; }
    std::vector<Sheet>& sheetsRef() { return m_sheets; }
    void setComplete() { m_complete = true; emit completed(); }
    // The generation was stopped by the user: the pages published so far stay.
    void setCancelled() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    void fail(const QString& message) { m_error = message; emit failed(message); }
    QString error() const { return m_error; }

signals:
    void pageAdded(int index);
    void completed();
    void failed(const QString& message);

private:
    std::vector<Page> m_pages;
    std::vector<OutlineNode> m_outline;
    std::vector<Sheet> m_sheets;
    QString m_title;
    QString m_subject;
    QString m_error;
    bool m_complete = false;
    bool m_cancelled = false;
};

} // namespace report
