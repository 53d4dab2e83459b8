#include "Layout.h"

#include <atomic>
#include <stdexcept>

namespace report {

namespace {
std::atomic<quint64> g_structureVersion{0};
}

quint64 layoutStructureVersion()
{
    return g_structureVersion.load();
}

Element& ElementContainer::add(std::unique_ptr<Element> element)
{
    ++g_structureVersion;
    m_elements.push_back(std::move(element));
    return *m_elements.back();
}

static std::unique_ptr<Element> make(ElementKind kind, const QString& name, const QRectF& rect)
{
    auto e = std::make_unique<Element>(kind, name);
    e->rect = rect;
    return e;
}

Element& ElementContainer::addLabel(const QString& name, const QRectF& rect, const QString& text, const FontSpec& font)
{
    auto e = make(ElementKind::Label, name, rect);
    e->text = text;
    e->font = font;
    return add(std::move(e));
}

Element& ElementContainer::addDataText(const QString& name, const QRectF& rect, Pipeline* pipeline,
                                       const QString& field, const FontSpec& font)
{
    auto e = make(ElementKind::DataText, name, rect);
    e->pipeline = pipeline;
    e->field = field;
    e->font = font;
    return add(std::move(e));
}

Element& ElementContainer::addMemo(const QString& name, const QRectF& rect, Pipeline* pipeline,
                                   const QString& field, const FontSpec& font)
{
    auto e = make(ElementKind::Memo, name, rect);
    e->pipeline = pipeline;
    e->field = field;
    e->font = font;
    e->stretch = true;
    e->alignment = Qt::AlignLeft | Qt::AlignTop;
    return add(std::move(e));
}

Element& ElementContainer::addCalc(const QString& name, const QRectF& rect, CalcKind calc, Pipeline* pipeline,
                                   const QString& field, const FontSpec& font)
{
    auto e = make(ElementKind::Calc, name, rect);
    e->calc = calc;
    e->pipeline = pipeline;
    e->field = field;
    e->font = font;
    e->alignment = Qt::AlignRight | Qt::AlignVCenter;
    return add(std::move(e));
}

Element& ElementContainer::addSystemVariable(const QString& name, const QRectF& rect, SystemVariableKind variable,
                                             const FontSpec& font)
{
    auto e = make(ElementKind::SystemVariable, name, rect);
    e->variable = variable;
    e->font = font;
    return add(std::move(e));
}

Element& ElementContainer::addShape(const QString& name, const QRectF& rect, const QColor& fill, const QColor& pen)
{
    auto e = make(ElementKind::Shape, name, rect);
    e->fill = fill;
    e->pen = pen;
    return add(std::move(e));
}

Element& ElementContainer::addLine(const QString& name, const QRectF& rect, LinePosition position, double penWidth)
{
    auto e = make(ElementKind::Line, name, rect);
    e->linePosition = position;
    e->pen = Qt::black;
    e->penWidth = penWidth;
    return add(std::move(e));
}

Element& ElementContainer::addImage(const QString& name, const QRectF& rect)
{
    return add(make(ElementKind::Image, name, rect));
}

Element& ElementContainer::addRegion(const QString& name, const QRectF& rect)
{
    return add(make(ElementKind::Region, name, rect));
}

Element& ElementContainer::addSubReport(const QString& name, const QRectF& rect, std::unique_ptr<Section> child)
{
    auto e = make(ElementKind::SubReport, name, rect);
    e->child = std::move(child);
    return add(std::move(e));
}

void Element::setImage(const QImage& picture)
{
    image = picture.isNull() ? nullptr : std::make_shared<const QImage>(picture);
}

Group::Group(Section* section, QString name_)
    : name(std::move(name_)),
      m_header(std::make_unique<Band>(BandKind::GroupHeader, section->name + QLatin1String(".") + name + QLatin1String(".header"))),
      m_footer(std::make_unique<Band>(BandKind::GroupFooter, section->name + QLatin1String(".") + name + QLatin1String(".footer")))
{
}

Band& Group::continuedHeader()
{
    if (!m_continued) {
        ++g_structureVersion;
        m_continued = std::make_unique<Band>(BandKind::GroupHeader, m_header->name + QLatin1String(".continued"));
    }
    return *m_continued;
}

Section::Section(QString name_) : name(std::move(name_)) {}
Section::~Section() = default;

Band* Section::band(BandKind kind) const
{
    for (const auto& b : m_bands)
        if (b->kind == kind)
            return b.get();
    return nullptr;
}

Band& Section::ensure(BandKind kind, const char* suffix)
{
    if (Band* b = band(kind))
        return *b;
    ++g_structureVersion;
    m_bands.push_back(std::make_unique<Band>(kind, name + QLatin1String(suffix)));
    return *m_bands.back();
}

Band& Section::title() { return ensure(BandKind::Title, ".title"); }
Band& Section::pageHeader() { return ensure(BandKind::PageHeader, ".pageHeader"); }
Band& Section::columnHeader() { return ensure(BandKind::ColumnHeader, ".columnHeader"); }
Band& Section::detail() { return ensure(BandKind::Detail, ".detail"); }
Band& Section::columnFooter() { return ensure(BandKind::ColumnFooter, ".columnFooter"); }
Band& Section::summary() { return ensure(BandKind::Summary, ".summary"); }
Band& Section::pageFooter() { return ensure(BandKind::PageFooter, ".pageFooter"); }

Group& Section::addGroup(const QString& groupName, const QString& breakField)
{
    ++g_structureVersion;
    m_groups.push_back(std::make_unique<Group>(this, groupName));
    m_groups.back()->breakField = breakField;
    return *m_groups.back();
}

double Section::effectiveColumnWidth() const
{
    if (columnWidth > 0)
        return columnWidth;
    return page.printable().width() / std::max(1, columns);
}

double Section::columnX(int column) const
{
    if (column < int(columnPositions.size()))
        return columnPositions[size_t(column)];
    return column * effectiveColumnWidth();
}

Layout::Layout() : m_report(std::make_unique<Section>(QStringLiteral("report"))) {}
Layout::~Layout() = default;

namespace {

template<class F>
void forEachElement(const ElementContainer& c, const F& f);

template<class F>
void forEachSection(const Section& s, const F& f)
{
    f(s);
    auto visitBand = [&](const Band& b) {
        forEachElement(b, [&](const Element& e) {
            if (e.child)
                forEachSection(*e.child, f);
        });
    };
    s.forEachBand(visitBand);
}

template<class F>
void forEachElement(const ElementContainer& c, const F& f)
{
    for (const auto& e : c.elements()) {
        f(*e);
        forEachElement(*e, f);
    }
}

template<class F>
void forEachBand(const Section& root, const F& f)
{
    forEachSection(root, [&](const Section& s) { s.forEachBand(f); });
}

} // namespace

Element* Layout::findElement(const QString& name) const
{
    const quint64 version = layoutStructureVersion();
    if (version != m_indexedVersion) {
        m_elementIndex.clear();
        forEachBand(*m_report, [&](Band& b) {
            forEachElement(b, [&](const Element& e) {
                // The first of two elements of one name wins, as a walk would find it.
                if (!m_elementIndex.contains(e.name))
                    m_elementIndex.insert(e.name, const_cast<Element*>(&e));
            });
        });
        m_indexedVersion = version;
    }
    return m_elementIndex.value(name, nullptr);
}

Band* Layout::findBand(const QString& name) const
{
    Band* found = nullptr;
    forEachBand(*m_report, [&](Band& b) {
        if (!found && b.name == name)
            found = &b;
    });
    return found;
}

Group* Layout::findGroup(const QString& name) const
{
    Group* found = nullptr;
    forEachSection(*m_report, [&](const Section& s) {
        for (const auto& g : s.groups())
            if (!found && g->name == name)
                found = g.get();
    });
    return found;
}

static std::out_of_range missing(const char* what, const QString& name)
{
    return std::out_of_range(std::string(what) + " '" + name.toStdString() + "' not found in the layout");
}

Element& Layout::element(const QString& name) const
{
    if (Element* e = findElement(name))
        return *e;
    throw missing("Element", name);
}

Band& Layout::band(const QString& name) const
{
    if (Band* b = findBand(name))
        return *b;
    throw missing("Band", name);
}

Group& Layout::group(const QString& name) const
{
    if (Group* g = findGroup(name))
        return *g;
    throw missing("Group", name);
}

} // namespace report
