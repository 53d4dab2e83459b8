#pragma once
// Oracle's built-in functions and semantics, registered on one SQLite
// connection: "||" that skips NULL, SUBSTR from position 0 or from the end,
// UPPER/LOWER beyond ASCII, NVL, NVL2, DECODE, TRIM, TO_CHAR, TO_DATE,
// TO_NUMBER, TRUNC, WM_CONCAT, SYSDATE (with the server's clock offset) and USER.

#include <QDateTime>
#include <QString>

struct sqlite3;
namespace embedded { struct ServerSession; }

namespace data::sql {

// The session must outlive the connection. Throws DatabaseError.
void registerOracleFunctions(sqlite3* db, const embedded::ServerSession* session);

// Oracle's SYSDATE is one instant for a whole statement. Between these two
// calls SYSDATE gives the instant of begin; outside them, the clock.
void beginStatement(sqlite3* db);
void endStatement(sqlite3* db);

class StatementClock {
public:
    explicit StatementClock(sqlite3* db) : m_db(db) { if (m_db) beginStatement(m_db); }
    ~StatementClock() { if (m_db) endStatement(m_db); }
    StatementClock(const StatementClock&) = delete;
    StatementClock& operator=(const StatementClock&) = delete;
private:
    sqlite3* m_db;
};

// Oracle's text for a number with no format: "12", "3.5", ".25", "-.5".
QString oracleNumberText(double v);
// TO_CHAR of a date with an Oracle format ("DD/MM/YYYY HH24:MI:SS").
QString oracleDateText(const QDateTime& dt, const QString& format);
// TO_DATE with an Oracle format; invalid on text that does not fit.
QDateTime oracleParseDate(const QString& text, const QString& format);

} // namespace data::sql
