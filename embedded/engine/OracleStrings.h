#pragma once
// More of Oracle's built-in functions: INITCAP, CONCAT, TRANSLATE, LTRIM,
// RTRIM, ORA_TRIM (TRIM with LEADING/TRAILING/BOTH and a character), ASCII,
// CHR, MOD (a zero divisor gives the dividend), REMAINDER, ORA_EXTRACT
// (EXTRACT from a date), TO_NUMBER with a mask, and REGEXP_LIKE,
// REGEXP_SUBSTR, REGEXP_REPLACE, REGEXP_COUNT with Oracle's match flags.

#include <functional>

struct sqlite3;

namespace embedded::engine {

void registerStringFunctions(sqlite3* db, const std::function<void(int, const char*)>& check);

} // namespace embedded::engine
