#pragma once
// Oracle's built-in functions and semantics, registered on one SQLite
// connection: "||" that skips NULL, SUBSTR from position 0 or from the end,
// UPPER/LOWER beyond ASCII, NVL, NVL2, DECODE, TRIM, TO_CHAR, TO_DATE,
// TO_NUMBER, TRUNC, WM_CONCAT, SYSDATE (with the server's clock offset) and USER.

#include <QDateTime>
#include <QString>

struct sqlite3;

namespace embedded {

struct ServerSession;

namespace engine {

// What the functions of one connection share; SQLite owns it and frees it
// with the connection.
struct FunctionContext;

// The session must outlive the connection. Throws DatabaseError.
FunctionContext* registerOracleFunctions(sqlite3* db, const ServerSession* session);

// Oracle's SYSDATE is one instant for a whole statement. Between these two
// calls SYSDATE gives the instant of begin; outside them, the clock.
void beginStatement(FunctionContext* context);
void endStatement(FunctionContext* context);

class StatementClock {
public:
    explicit StatementClock(FunctionContext* context) : m_context(context) { if (m_context) beginStatement(m_context); }
    ~StatementClock() { if (m_context) endStatement(m_context); }
    StatementClock(const StatementClock&) = delete;
    StatementClock& operator=(const StatementClock&) = delete;
private:
    FunctionContext* m_context;
};

// Oracle's text for a number with no format: "12", "3.5", ".25", "-.5".
QString oracleNumberText(double v);

} // namespace engine
} // namespace embedded
