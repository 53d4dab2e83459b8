#pragma once
// Passes about rows: how many a query gives (ROWNUM), in which order (NULLs
// among the values), and values gathered from many (LISTAGG, a subquery
// used as a value).

#include "platform/data/SqlTokenizer.h"

#include <vector>

namespace embedded::engine {

// LISTAGG with its WITHIN GROUP as ORA_LISTAGG.
data::sql::Tokens rewriteListagg(data::sql::Tokens t);
// "ROWNUM <= n" as LIMIT, ROWNUM elsewhere as a row number; refuses what LIMIT cannot answer alike.
data::sql::Tokens rewriteRownum(data::sql::Tokens t);
// A single-column subquery used as a value through ORA_SCALAR (ORA-01427 for a second row).
data::sql::Tokens scalarSubqueries(data::sql::Tokens t);
// Each sort key without NULLS FIRST/LAST gets Oracle's place for NULL.
data::sql::Tokens oracleNullOrder(data::sql::Tokens t);
// "COUNT(1) OVER () alias" in the outer query's select list (no DISTINCT, no
// UNION) as "NULL alias": the count of the whole result, which the engine
// fills in once the rows are read, instead of SQLite keeping every row in a
// table of its own to count them. Adds each such column's place to `columns`:
// from the first when >= 0, from the last when < 0 (-1 the last), as a "*"
// before or after it leaves one of the two unknown here.
data::sql::Tokens wholeResultCounts(data::sql::Tokens t, std::vector<int>* columns);

} // namespace embedded::engine
