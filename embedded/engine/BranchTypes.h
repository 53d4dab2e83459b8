#pragma once
// The type of an expression with branches, as Oracle fixes it: NVL, NVL2 and
// DECODE convert the other values to the type of the first (a text that is
// no number is ORA-01722 when it is used), CASE and COALESCE want one type
// (ORA-00932), and the branches of UNION, INTERSECT and MINUS one type per
// column (ORA-01790). Only types the statement shows are compared.

#include "platform/data/SqlTokenizer.h"

namespace embedded::engine {

// Throws DatabaseError where Oracle refuses the statement.
data::sql::Tokens branchTypes(data::sql::Tokens t);

} // namespace embedded::engine
