#pragma once
// Oracle's arithmetic on numbers and dates, as SQLite functions: ORA_ADD and
// ORA_SUB (what "+" and "-" become), ORA_DIVISOR (the right side of "/"),
// TRUNC, ROUND, ADD_MONTHS, LAST_DAY and MONTHS_BETWEEN.

#include <functional>

struct sqlite3;

namespace embedded::engine {

// `check` gets each registration's SQLite result and the function's name.
void registerArithmetic(sqlite3* db, void* context, const std::function<void(int, const char*)>& check);

} // namespace embedded::engine
