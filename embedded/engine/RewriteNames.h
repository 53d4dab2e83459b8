#pragma once
// Passes about names and calls: a PL/SQL block's one call, server routines
// by their SQL function names, the clock and the user, Oracle's upper case.

#include "OracleRewrite.h"

#include "platform/data/SqlTokenizer.h"

namespace embedded::engine {

// "BEGIN pkg.proc(args); END;" as "SELECT pkg.proc(args)"; PLS-00201 for an unknown routine.
data::sql::Tokens plsqlCall(const data::sql::Tokens& t, const RoutineCatalog& routines);
// "DELETE t" as "DELETE FROM t".
data::sql::Tokens deleteWithoutFrom(data::sql::Tokens t);
// Routine names as their SQL functions, SYSDATE and USER as calls, names in upper case, '' as NULL.
data::sql::Tokens rewriteNames(const data::sql::Tokens& t, const RoutineCatalog& routines);

} // namespace embedded::engine
