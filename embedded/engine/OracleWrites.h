#pragma once
// INSERT and UPDATE as Oracle checks them: each value written to a column of
// a known list goes through ORA_COLUMN_VALUE, which converts it to the
// column's declared type or fails with Oracle's error (text into a NUMBER
// column ORA-01722, a text too long for VARCHAR2(n) ORA-12899, a number too
// wide for NUMBER(p,s) ORA-01438); SQLite's constraint messages become
// Oracle's (ORA-01400, ORA-01407, ORA-00001, ORA-02291/02292, ORA-00904,
// ORA-00913/00947); a statement the engine does not run is refused by name.

#include "platform/data/DatabaseError.h"
#include "platform/data/SqlTokenizer.h"

#include <QString>

#include <functional>
#include <utility>

struct sqlite3;

namespace embedded::engine {

// The statement a write is: its verb and the table it writes, upper case.
struct WriteTarget {
    QString verb;     // INSERT, UPDATE, DELETE; empty for any other statement
    QString schema;   // empty when the statement does not name one
    QString table;
};
WriteTarget writeTarget(const data::sql::Tokens& t);

// A statement the embedded engine does not run (ALTER, CREATE, DROP,
// TRUNCATE, MERGE, GRANT, PRAGMA, ...); the message names its first words.
class UnsupportedStatement : public data::DatabaseError {
public:
    UnsupportedStatement(const QString& words, QString statement, bool systemPrivilege)
        : data::DatabaseError(QStringLiteral("%1 is not supported by the embedded server").arg(words)),
          m_statement(std::move(statement)), m_systemPrivilege(systemPrivilege) {}
    // Its first words and the object it names, e.g. "DROP TABLE KORVA_MAT.CAMARA".
    const QString& statement() const { return m_statement; }
    // Oracle lets only a user holding a system privilege run it (schema
    // changes, rights, the server's files and statistics).
    bool needsSystemPrivilege() const { return m_systemPrivilege; }

private:
    QString m_statement;
    bool m_systemPrivilege;
};

// Throws UnsupportedStatement for such a statement.
void refuseUnsupportedStatement(const data::sql::Tokens& t);

// The values of "INSERT INTO t (cols) VALUES (...)" and "UPDATE t SET c = v"
// wrapped in ORA_COLUMN_VALUE.
data::sql::Tokens checkedWriteValues(data::sql::Tokens t);

// Oracle's code and text for SQLite's message about a write; the message
// unchanged when it is about something else.
QString oracleWriteMessage(const QString& message, const WriteTarget& target);

void registerWriteChecks(sqlite3* db, const std::function<void(int, const char*)>& check);

} // namespace embedded::engine
