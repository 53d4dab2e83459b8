#pragma once
// Oracle's outer-join mark as joins SQLite runs, one query block at a time:
// "FROM A, B WHERE A.X = B.X(+) AND B.Y(+) = 5 AND A.Z = 1" becomes
// "FROM A LEFT JOIN B ON A.X = B.X AND B.Y = 5 WHERE A.Z = 1". Every condition
// that marks a table goes to that table's ON, a filter too (it keeps every row
// of the other side, as on Oracle); the rest stay in WHERE. A table marked
// only in filters is joined to nothing, and its marks change nothing.

#include "platform/data/SqlTokenizer.h"

namespace embedded::engine {

// Throws DatabaseError with Oracle's error for a form Oracle refuses (ORA-01719,
// ORA-01416, ORA-01468, ORA-01799, ORA-25156, ORA-30563), and refuses the few
// forms the embedded engine cannot place (a mark outside a query, a column
// marked without its table's name).
data::sql::Tokens outerJoinMarks(data::sql::Tokens t);

} // namespace embedded::engine
