#pragma once
// Passes about expressions and their types: Oracle's operators, its
// conversions between text, number and date, and conditions SQLite can
// answer through an index.

#include "platform/data/SqlTokenizer.h"

namespace embedded::engine {

// Chains of "+", "-" and "||" as ORA_ADD, ORA_SUB and ORA_CONCAT, grouped as Oracle groups them.
data::sql::Tokens rewriteAdditive(data::sql::Tokens t);
// A column compared with a text in the session's date format reads the text as a date when the column is one.
data::sql::Tokens implicitDateLiterals(data::sql::Tokens t);
// A text or parameter compared with a number is converted with TO_NUMBER.
data::sql::Tokens numericComparisons(data::sql::Tokens t);
// "/" divides exactly, with ORA-01476 for a zero divisor.
data::sql::Tokens realDivision(data::sql::Tokens t);
// "x = NVL(a, b)" as a whole condition also says "a = x OR b = x".
data::sql::Tokens nvlJoinAlternatives(data::sql::Tokens t);
// NVL with two arguments as SQLite's IFNULL, which gives the same value.
data::sql::Tokens nativeNvl(data::sql::Tokens t);

} // namespace embedded::engine
