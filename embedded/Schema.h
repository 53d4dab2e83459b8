#pragma once
// Table, view and index definitions of each schema file and of the catalogue.

#include <QString>
#include <QStringList>

namespace embedded::schema {

// DDL of one schema file ("KORVA_PEC", ...), run inside that file (unqualified names).
QString ddl(const QString& schemaName);

// Statements that write the query planner's statistics of one schema file
// (sqlite_stat1), read when a connection attaches the file.
QString plannerStatistics(const QString& schemaName);

// A table column's declared type the Oracle way: `declared` as SQLite gives
// it, or, for a key the file declares as SQLite's row id ("INTEGER
// /*NUMBER(10)*/"), the Oracle type in its comment. Null names give `declared`.
QString oracleDeclaredType(const char* declared, const char* table, const char* column);

// DDL of the catalogue SERVER.db.
QString catalogueDdl();

// DDL of a session's private in-memory database, attached as KORVA: the
// scratch table CLAUSULA_IN and DUAL.
QString sessionDdl();

} // namespace embedded::schema
