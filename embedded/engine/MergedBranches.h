#pragma once
// Two branches of UNION ALL that differ only in "NOT EXISTS (q)" against
// "EXISTS (q)", or in "a = b" against "a <> b" (and perhaps in some select
// items), read the same rows twice, each keeping those the test lets through.
// Run as one branch, the rows are read once; an item that differs becomes
// "CASE WHEN EXISTS (q) THEN ... ELSE ... END" ("CASE WHEN a = b ..."). EXISTS
// is never NULL, so every row lands in exactly one of the two branches; a
// comparison is NULL where either side is, and such a row lands in neither,
// so the merged branch keeps "(a = b OR a <> b)" in its WHERE. Either way it
// yields the same rows.
//
// Only where nothing can tell the two apart: the branches are plain (no
// DISTINCT, grouping, aggregate, window or ROWNUM), the set operator before
// them is UNION ALL, and the compound is a derived table of a query that
// groups or orders its rows, so the order the branches gave them in is not
// what the statement returns.

#include "platform/data/SqlTokenizer.h"

namespace embedded::engine {

data::sql::Tokens mergeComplementaryBranches(data::sql::Tokens t);

} // namespace embedded::engine
