#pragma once
// Oracle's functions with words among their arguments, and its MINUS, as
// forms SQLite takes: "TRIM(LEADING 'x' FROM s)" -> "ORA_TRIM(2, 'x', s)",
// "TRIM(TRAILING FROM s)" -> "ORA_TRIM(3, s)",
// "EXTRACT(YEAR FROM d)" -> "ORA_EXTRACT(1, d)", "MINUS" -> "EXCEPT" (both
// give the distinct rows of the first branch the second lacks).

#include "platform/data/SqlTokenizer.h"

namespace embedded::engine {

// ORA_TRIM's first argument.
enum TrimMode { kTrimBoth = 1, kTrimLeading = 2, kTrimTrailing = 3 };
// ORA_EXTRACT's first argument.
enum ExtractField { kExtractYear = 1, kExtractMonth, kExtractDay, kExtractHour, kExtractMinute, kExtractSecond };

// Throws DatabaseError for a form Oracle refuses.
data::sql::Tokens functionForms(data::sql::Tokens t);

} // namespace embedded::engine
