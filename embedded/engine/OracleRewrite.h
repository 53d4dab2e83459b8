#pragma once
// Makes SQLite run a statement written in Oracle's dialect. Works on tokens,
// so literals, quoted identifiers, comments and parameters pass untouched.

#include "ExpressionTypes.h"
#include "OracleWrites.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace embedded::engine {

// Server routines the engine offers, by dotted upper-case name
// ("KORVA.PKG_KORVA.GET_EMPRESA"); the value says whether it is a procedure.
using RoutineCatalog = QHash<QString, bool>;

struct Rewritten {
    enum class Kind { Statement, SetRole };
    Kind kind = Kind::Statement;
    QString sql;        // Statement: the text for SQLite
    // Statement: the same text with the select-list aliases its conditions
    // name renamed, or empty; "no such column" from preparing it means the
    // statement reads an alias where Oracle would not (ORA-00904).
    QString aliasProbe;
    // Statement: the parameters in the order the text uses them, upper case
    // (a rewrite may move one, as ROWNUM's bound into LIMIT).
    QStringList parameterOrder;
    // Statement: each result column's type and heading as Oracle gives them;
    // empty for a statement without a select list of its own ("*").
    std::vector<ResultColumn> columns;
    // Statement: the columns that hold the count of the whole result, NULL in
    // the text: from the first when >= 0, from the last when < 0 (see wholeResultCounts).
    std::vector<int> rowCountColumns;
    WriteTarget write;  // Statement: the table an INSERT, UPDATE or DELETE writes
    QString role;       // SetRole: upper-case role name
    QString password;   // SetRole: as written; never logged or shown
};

// Throws DatabaseError for what the embedded engine cannot run (a PL/SQL
// block that is more than one known call, a malformed SET ROLE) and with
// Oracle's error for what Oracle refuses. Error messages never repeat the statement.
Rewritten rewriteForEmbedded(const QString& oracleSql, const RoutineCatalog& routines);

} // namespace embedded::engine
