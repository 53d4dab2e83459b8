#pragma once
// A report shaped like R08, on synthetic data held in memory: chamber groups
// on new pages with a lot list (20 columns across) and a two-column carcass
// grid with per-lot totals, page header and footer, and a summary page with
// memos, totals, two legends and a signature block. For benchmarks of the
// engine, its PDF output and the preview.

#include "BandedReport.h"

#include <memory>

namespace bench {

struct SyntheticOptions {
    int carcassRows = 6000;     // spread evenly over the chambers
    int chambers = 24;
    int lotsPerChamber = 10;
};

std::unique_ptr<report::BandedReport> makeSyntheticR08(const SyntheticOptions& options = {});

} // namespace bench
