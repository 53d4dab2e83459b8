#pragma once
// Rewritten statement texts of the embedded engine, kept by their Oracle
// text so that a statement is rewritten once per process.

#include "OracleRewrite.h"

namespace embedded::engine {

// The SQLite text for an Oracle statement, its placeholders already
// normalised. A SET ROLE is never kept (it carries a password).
Rewritten embeddedStatement(const QString& oracleSql);

// The catalogue of server routines the rewrite knows.
const RoutineCatalog& serverRoutineCatalog();

int statementCacheSize();
void clearStatementCache();

} // namespace embedded::engine
