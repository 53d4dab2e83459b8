#pragma once
// Comparisons whose sides Oracle reconciles by their types: a date compared
// with a text reads the text through the session's date format, as TO_DATE
// does (so '31/02/2024' fails with Oracle's code); a date compared with a
// number is ORA-00932. Sides whose type only the tables know are left alone.

#include "platform/data/SqlTokenizer.h"

namespace embedded::engine {

// Throws DatabaseError for a comparison Oracle refuses.
data::sql::Tokens typedComparisons(data::sql::Tokens t);

} // namespace embedded::engine
