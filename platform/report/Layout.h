#pragma once
// The layout model of a banded report, in millimetres. A layout is built in
// code, once per report; generating it (Generator.h) walks its pipelines and
// yields a Document. Elements and bands carry the component names of the
// layout so that print-time rules can find them: layout.element("ppLabel40").

#include "PageModel.h"
#include "Pipeline.h"
#include "SheetRow.h"

#include <QHash>
#include <QMarginsF>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Section;
class Group;

enum class ElementKind { Label, DataText, Memo, Calc, SystemVariable, Shape, Line, Image, Region, SubReport };
enum class CalcKind { Count, Sum };
enum class SystemVariableKind { PrintDateTime, PageNumber, PageCount, PageNofM };

class Element;

// Something that holds elements: a band or a region.
class ElementContainer {
public:
    virtual ~ElementContainer() = default;
    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }

    Element& add(std::unique_ptr<Element> element);
    Element& addLabel(const QString& name, const QRectF& rect, const QString& text, const FontSpec& font = {});
    Element& addDataText(const QString& name, const QRectF& rect, Pipeline* pipeline, const QString& field,
                         const FontSpec& font = {});
    // A data text that wraps at any character and grows its band.
    Element& addMemo(const QString& name, const QRectF& rect, Pipeline* pipeline, const QString& field,
                     const FontSpec& font = {});
    Element& addCalc(const QString& name, const QRectF& rect, CalcKind calc, Pipeline* pipeline,
                     const QString& field, const FontSpec& font = {});
    Element& addSystemVariable(const QString& name, const QRectF& rect, SystemVariableKind variable,
                               const FontSpec& font = {});
    Element& addShape(const QString& name, const QRectF& rect, const QColor& fill = {},
                      const QColor& pen = Qt::black);
    Element& addLine(const QString& name, const QRectF& rect, LinePosition position, double penWidth = 0.26);
    Element& addImage(const QString& name, const QRectF& rect);
    Element& addRegion(const QString& name, const QRectF& rect);
    // A sub-report printing `child` in this band, from the element's top.
    Element& addSubReport(const QString& name, const QRectF& rect, std::unique_ptr<Section> child);

private:
    std::vector<std::unique_ptr<Element>> m_elements;
};

class Element : public ElementContainer {
public:
    Element(ElementKind kind, QString name) : kind(kind), name(std::move(name)) {}

    const ElementKind kind;
    const QString name;
    QRectF rect;                    // mm from the band's top-left corner
    bool visible = true;            // a hidden region hides all it holds

    // Texts: Label (text), DataText/Memo/Calc (pipeline + field), SystemVariable.
    QString text;
    FontSpec font;
    QColor color = Qt::black;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Pipeline* pipeline = nullptr;
    QString field;
    bool blankWhenZero = false;
    // Numbers: "#,0;-#,0" style (NumberFormat.h). Print date-time: a
    // QDateTime format. Page n of m: "%1" page, "%2" total.
    QString displayFormat;
    CalcKind calc = CalcKind::Count;
    Group* resetGroup = nullptr;    // calc: reset when this group breaks; null: never
    SystemVariableKind variable = SystemVariableKind::PageNumber;

    // Box drawn with a text, or the shape itself: fill and outline.
    QColor fill;                    // invalid: none
    QColor pen;                     // invalid: none (shapes default to black)
    double penWidth = 0.26;         // mm
    LinePosition linePosition = LinePosition::Top;

    // Image: stretched to the box (or scaled keeping its ratio), centred.
    std::shared_ptr<const QImage> image;
    bool stretchImage = true;
    void setImage(const QImage& picture);

    // Geometry rules.
    bool stretch = false;            // grows with its text (memos)
    bool stretchWithParent = false;  // takes the final height of its band
    Element* shiftRelativeTo = nullptr; // moves down by what that sibling grew
    bool anchorBottom = false;       // keeps its distance to the band's bottom
    bool keepTogether = false;       // sub-report: moves to a new page rather than split

    // Sub-report.
    std::unique_ptr<Section> child;

    // Any Qt-known integer of use to print-time rules.
    int tag = 0;
};

enum class BandKind { Title, PageHeader, GroupHeader, GroupFooter, ColumnHeader, ColumnFooter, Detail, Summary, PageFooter };

class Band final : public ElementContainer {
public:
    Band(BandKind kind, QString name) : kind(kind), name(std::move(name)) {}
    const BandKind kind;
    QString name;
    double height = 0;              // mm
    bool canGrow = false;
    bool visible = true;
    bool newPage = false;           // summary: starts on a new page
    bool repeatOnNewPage = false;   // title: printed again at the top of each further page of its section
    bool keepWithPrevious = false;  // never alone at the top of a page: takes the band printed before it along
    QString outlineTitle;           // a top-level outline node where the band starts; empty: none
    // Runs before the band is laid out, at every generation; may change
    // elements, the band's own visibility, and reopen datasets.
    std::function<void()> beforePrint;
    // Rows the band writes into the document's sheets each time it prints.
    std::vector<SheetRow> sheetRows;
    SheetRow& addSheetRow(const QString& sheet) { return sheetRows.emplace_back(sheet); }
};

class Group final {
public:
    Group(Section* section, QString name);
    QString name;
    Pipeline* pipeline = nullptr;   // null: the section's pipeline
    QString breakField;
    QString outlineField;           // text of the outline node; empty: the break value
    bool newPage = false;
    bool outline = false;
    Band& header() { return *m_header; }
    Band& footer() { return *m_footer; }
    const Band& header() const { return *m_header; }
    const Band& footer() const { return *m_footer; }
    // Printed under the page header of each page the group runs onto after
    // its first; exists once asked for.
    Band& continuedHeader();
    Band* continuedHeaderIfAny() const { return m_continued.get(); }

private:
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
    std::unique_ptr<Band> m_continued;
};

struct PageSetup {
    QSizeF paper{297, 210};          // mm; A4 landscape
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};
    QRectF printable() const { return QRectF(QPointF(0, 0), paper).marginsRemoved(margins); }
};

enum class ColumnFill { DownThenAcross, AcrossThenDown };

// A report or a child report: a pipeline and its bands.
class Section {
public:
    explicit Section(QString name);
    ~Section();

    QString name;
    Pipeline* pipeline = nullptr;   // null: one pass without data
    PageSetup page;
    int columns = 1;
    double columnWidth = 0;         // 0: the printable width divided by columns
    std::vector<double> columnPositions; // mm from the section's left; empty: evenly spaced
    ColumnFill fill = ColumnFill::DownThenAcross;
    // A report that runs before its first band, at every generation.
    std::function<void()> beforePrint;

    // Bands exist once asked for; a band never asked for prints nothing.
    Band& title();
    Band& pageHeader();             // main report only
    Band& columnHeader();
    Band& detail();
    Band& columnFooter();
    Band& summary();
    Band& pageFooter();             // main report only
    Group& addGroup(const QString& name, const QString& breakField);

    Band* band(BandKind kind) const;
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }
    // Every band of the section: its own in print order (title, page header,
    // column header, detail, column footer, summary, page footer), then each
    // group's header, footer and continued header.
    template<class F>
    void forEachBand(const F& f) const
    {
        for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                           BandKind::ColumnFooter, BandKind::Summary, BandKind::PageFooter})
            if (Band* b = band(k))
                f(*b);
        for (const auto& g : m_groups) {
            f(g->header());
            f(g->footer());
            if (Band* c = g->continuedHeaderIfAny())
                f(*c);
        }
    }
    double columnX(int column) const;
    double effectiveColumnWidth() const;

private:
    Band& ensure(BandKind kind, const char* suffix);
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Group>> m_groups;
};

// The whole layout: the main report, its pipelines, and lookup by name.
class Layout {
public:
    Layout();
    ~Layout();
    Section& report() { return *m_report; }
    const Section& report() const { return *m_report; }

    // Pipelines are owned by the layout and live as long as it.
    template<class P, class... Args>
    P* addPipeline(Args&&... args)
    {
        auto p = std::make_unique<P>(std::forward<Args>(args)...);
        P* raw = p.get();
        m_pipelines.push_back(std::move(p));
        return raw;
    }

    // Throw std::out_of_range with the name when absent.
    Element& element(const QString& name) const;
    Band& band(const QString& name) const;
    Group& group(const QString& name) const;
    Element* findElement(const QString& name) const;
    Band* findBand(const QString& name) const;
    Group* findGroup(const QString& name) const;

    // Outline: a "Página n" node under each group node for every page it covers.
    bool outlinePageNodes = true;

private:
    std::unique_ptr<Section> m_report;
    std::vector<std::unique_ptr<Pipeline>> m_pipelines;
    // Print-time rules look elements up on every row: index them by name.
    mutable QHash<QString, Element*> m_elementIndex;
    mutable quint64 m_indexedVersion = ~quint64(0);
};

// Bumped whenever an element, band or group is added anywhere.
quint64 layoutStructureVersion();

} // namespace report
