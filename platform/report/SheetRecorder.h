#pragma once
// Fills a document's sheets from the sheet rows its layout declares: the
// sheets and their columns at the start of a generation, one row per band
// printed. Rows recorded by a block the generator takes back are dropped
// with it.

#include "Layout.h"

#include <functional>
#include <unordered_map>

namespace report {

class SheetRecorder {
public:
    // Declares every sheet and column of `report`'s bands (sub-reports
    // included) into `sheets`, leaving out columns whose element is hidden.
    SheetRecorder(const Section& report, std::vector<Sheet>& sheets);

    // One row per sheet row of `band`; `elementValue` gives an element's
    // value as it prints.
    void record(const Band& band, const std::function<QVariant(const Element&)>& elementValue);

    // Rows of every sheet so far, and going back to them.
    std::vector<size_t> mark() const;
    void rollback(const std::vector<size_t>& mark);

private:
    struct Target {
        size_t sheet = 0;
        std::vector<int> columns;       // per declared column; -1: left out
    };
    void declare(const Section& section);
    void declare(const ElementContainer& container);
    void declare(const Band& band);

    std::vector<Sheet>& m_sheets;
    std::unordered_map<const SheetRow*, Target> m_targets;
};

} // namespace report
