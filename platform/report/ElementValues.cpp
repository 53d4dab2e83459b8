#include "ElementValues.h"

#include "NumberFormat.h"

#include <functional>

namespace report {

QVariant ElementValues::fieldValue(Pipeline* p, const QString& field)
{
    if (!p)
        return {};
    const int row = p->currentRow();
    if (row < 0 || row >= p->recordCount())
        return {};
    return p->value(row, p->fieldIndex(field));
}

QString ElementValues::systemText(const Element& e, int page, int total) const
{
    switch (e.variable) {
    case SystemVariableKind::PrintDateTime:
        return m_printDateTime.toString(e.displayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : e.displayFormat);
    case SystemVariableKind::PageNumber:
        return QString::number(page + 1);
    case SystemVariableKind::PageCount:
        return total < 0 ? QStringLiteral("?") : QString::number(total);
    case SystemVariableKind::PageNofM: {
        const QString fmt = e.displayFormat.isEmpty() ? QStringLiteral("Página %1 de %2") : e.displayFormat;
        return QString(fmt)
            .replace(QLatin1String("%1"), QString::number(page + 1))
            .replace(QLatin1String("%2"), total < 0 ? QStringLiteral("?") : QString::number(total));
    }
    }
    return {};
}

QString ElementValues::textOf(const Element& e, int page) const
{
    switch (e.kind) {
    case ElementKind::Label:
        return e.text;
    case ElementKind::DataText:
    case ElementKind::Memo:
        return displayText(fieldValue(e.pipeline, e.field), e.displayFormat, e.blankWhenZero);
    case ElementKind::Calc: {
        const auto it = m_totals.find(&e);
        return displayText(it == m_totals.end() ? 0.0 : it->second, e.displayFormat, e.blankWhenZero);
    }
    case ElementKind::SystemVariable:
        return systemText(e, page, -1);
    default:
        return {};
    }
}

QVariant ElementValues::valueOf(const Element& e, int page) const
{
    switch (e.kind) {
    case ElementKind::DataText:
    case ElementKind::Memo:
        return fieldValue(e.pipeline, e.field);
    case ElementKind::Calc: {
        const auto it = m_totals.find(&e);
        return it == m_totals.end() ? 0.0 : it->second;
    }
    default:
        return textOf(e, page);
    }
}

const std::vector<const Element*>& ElementValues::totalsOf(const Section& s)
{
    auto it = m_totalsBySection.find(&s);
    if (it != m_totalsBySection.end())
        return it->second;
    std::vector<const Element*> found;
    std::function<void(const ElementContainer&)> scan = [&](const ElementContainer& c) {
        for (const auto& e : c.elements()) {
            if (e->kind == ElementKind::Calc)
                found.push_back(e.get());
            if (e->kind != ElementKind::SubReport)
                scan(*e);
        }
    };
    s.forEachBand([&](const Band& b) { scan(b); });
    return m_totalsBySection.emplace(&s, std::move(found)).first->second;
}

void ElementValues::resetTotals(const Section& s, const Group* group)
{
    for (const Element* c : totalsOf(s))
        if (!group || c->resetGroup == group)
            m_totals[c] = 0;
}

void ElementValues::accumulate(const Section& s)
{
    for (const Element* c : totalsOf(s)) {
        Pipeline* p = c->pipeline ? c->pipeline : s.pipeline;
        const QVariant v = fieldValue(p, c->field);
        double& total = m_totals[c];
        if (c->calc == CalcKind::Count) {
            if (!v.isNull() && v.isValid())
                total += 1;
        } else {
            total += v.toDouble();
        }
    }
}

} // namespace report
