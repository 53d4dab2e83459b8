#pragma once
// Statements SQLite would run and Oracle refuses, refused here with Oracle's
// error: an ON condition naming a table of an earlier comma-separated item
// (ORA-00904), a column neither grouped nor aggregated (ORA-00979, ORA-00937),
// SELECT DISTINCT sorted by what it does not select (ORA-01791).

#include "platform/data/SqlTokenizer.h"

#include <vector>

namespace embedded::engine {

// Throws DatabaseError with Oracle's code and message.
void checkOracleRules(const data::sql::Tokens& t);

// Oracle never reads a select-list alias in WHERE, GROUP BY or HAVING; SQLite
// falls back to it when no column has the name. The tokens of the aliases a
// block's conditions name: the engine renames them in a trial statement, and
// a name that then no longer resolves is ORA-00904.
std::vector<int> aliasesUsedInConditions(const data::sql::Tokens& t);

} // namespace embedded::engine
