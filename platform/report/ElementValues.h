#pragma once
// What elements print while a report runs: field values of the pipelines'
// current rows, running totals, and system variables (print date, page n of m).

#include "Layout.h"

#include <QDateTime>
#include <unordered_map>
#include <vector>

namespace report {

class ElementValues {
public:
    // The print date-time is read when a text needs it.
    explicit ElementValues(const QDateTime& printDateTime) : m_printDateTime(printDateTime) {}

    // The text an element prints on page `page` (0-based); page totals print
    // "?" until filled in.
    QString textOf(const Element& e, int page) const;
    // Its value as it prints, for a sheet: field values and totals as numbers.
    QVariant valueOf(const Element& e, int page) const;
    // A system variable's text once the page count is known (`total` < 0: not yet).
    QString systemText(const Element& e, int page, int total) const;

    // Totals of the section back to zero: all, or those reset by `group`.
    void resetTotals(const Section& s, const Group* group);
    // Adds the pipelines' current rows to the section's totals.
    void accumulate(const Section& s);

    static QVariant fieldValue(Pipeline* p, const QString& field);

private:
    const std::vector<const Element*>& totalsOf(const Section& s);

    const QDateTime& m_printDateTime;
    std::unordered_map<const Element*, double> m_totals;
    std::unordered_map<const Section*, std::vector<const Element*>> m_totalsBySection;
};

} // namespace report
