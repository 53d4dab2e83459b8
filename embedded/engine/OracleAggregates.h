#pragma once
// Oracle aggregates the rewrite turns statements into: ORA_LISTAGG (LISTAGG
// ... WITHIN GROUP (ORDER BY ...)) and ORA_SCALAR (the one value of a
// subquery used as a value, ORA-01427 when there are more).

#include <functional>

struct sqlite3;

namespace embedded::engine {

void registerAggregates(sqlite3* db, const std::function<void(int, const char*)>& check);

// ORA_LISTAGG's sort flags, one before each key.
enum ListaggKeyFlag { kListaggDescending = 1, kListaggNullsFirst = 2, kListaggNullsLast = 4 };

} // namespace embedded::engine
