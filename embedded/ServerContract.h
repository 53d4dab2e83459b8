#pragma once
// What the embedded server offers its engine (engine/, the data layer's
// backend for the embedded driver) and its own tools.
//
// A server folder ("SERVER NAME" for the embedded driver) holds one SQLite
// file per schema plus SERVER.db, the server's own catalogue (users with
// salted password hashes, company grants, the role and its password hash,
// server settings such as the clock offset). The engine opens SERVER.db
// as the main database, attaches each schema file under its schema name,
// attaches an in-memory database as KORVA (session-private CLAUSULA_IN and
// DUAL, schema::sessionDdl), and then hands the raw sqlite3 handle to the
// functions below.
//
// Dates are stored as text "YYYY-MM-DD HH:MM:SS" in columns declared DATE;
// numbers in columns declared NUMBER / NUMBER(p,s), a few keys as the row id
// (INTEGER /*NUMBER(10)*/, see schema::oracleDeclaredType); text in VARCHAR2(n).

#include "platform/Export.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <future>
#include <stdexcept>

struct sqlite3;

namespace embedded {

// Errors the server raises; messages read like an Oracle server's ("ORA-01017: ...").
class R08_EXPORT ServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// State of one database session, owned by the connection.
struct ServerSession {
    QString user;                 // the logged-on user, upper case
    double empresa = 0;           // company set by PKG_KORVA.SET_EMPRESA
    bool roleEnabled = false;     // SET ROLE KORVA_USER succeeded
    bool nlsApplied = false;      // SET_NLS_PARAMETERS ran
    double clockOffsetDays = 0;   // server clock minus machine clock, in days (server setting)
    bool administrator = false;   // the server's own tools: no logon, every table writable
    int serverWork = 0;           // > 0 while the server's own statements run (Privileges.h)
    QString refusal;              // the Oracle error of the last statement the privileges refused
    quint64 statementRun = 0;     // while a statement runs through the engine, a number of its own; 0 otherwise
};

// Marks one statement's run on the session, from its first step to its reset:
// its read of the files is one transaction all along, which the routines the
// statement calls rely on to check the files' version once.
class StatementRun {
public:
    explicit StatementRun(ServerSession* session) : m_session(session)
    {
        static std::atomic<quint64> runs{0};
        if (m_session) m_session->statementRun = ++runs;
    }
    ~StatementRun() { if (m_session) m_session->statementRun = 0; }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;
private:
    ServerSession* m_session;
};

// Schema files of a server folder, attached under these names ("<NAME>.db").
QStringList schemaNames();        // KORVA_PEC, KORVA_MAT, KORVA_FIS, KORVA_PCP
inline QString catalogueFileName() { return QStringLiteral("SERVER.db"); }

// Logs a user on: checks name and password against the catalogue, loads the
// server settings into the session. Throws ServerError on a wrong user or password.
ServerSession logOn(sqlite3* db, const QString& user, const QString& password);

// SET ROLE <role> IDENTIFIED BY <password>. Throws ServerError when the role
// does not exist, is not granted to the user, or the password is wrong.
void setRole(sqlite3* db, ServerSession& session, const QString& role, const QString& password);

// The check of a role's password that a SET ROLE soon after logon would make,
// started now on another thread so that it runs while logOn checks the user's.
// A password that passes is remembered as any passed check is, and the SET
// ROLE then answers at once; nothing is granted here, and a wrong password or
// an unknown role only leaves the whole check to SET ROLE. The hash is read
// here, on the caller's thread; the result waits for the check.
std::future<void> checkRoleAhead(sqlite3* db, const QString& user, const QString& role, const QString& password);

// Registers the server's packages, procedures and functions on this connection.
// SQL names are the dotted Oracle names with "." replaced by "__"
// (KORVA.PKG_KORVA.GET_EMPRESA -> KORVA__PKG_KORVA__GET_EMPRESA). Procedures are
// functions returning NULL. The session must outlive the connection.
void registerServerRoutines(sqlite3* db, ServerSession* session);

// Finalizes the statements the routines keep prepared on this connection.
// registerServerRoutines installs a close trace (sqlite3_trace_v2, SQLITE_TRACE_CLOSE)
// that calls it when the connection closes, since sqlite3_close (which Qt uses)
// refuses to close while prepared statements remain; a caller that installs its
// own trace callback must call this before closing. The routines stay registered
// and prepare again on their next call.
void releaseServerRoutines(sqlite3* db);

// Dotted, upper-case names of every routine registerServerRoutines adds,
// with their accepted argument counts (-1: any), so the rewrite knows a package call.
struct RoutineInfo { QString dottedName; int argCount; bool isProcedure; };
QList<RoutineInfo> serverRoutines();

// Creates a new server folder: every schema file with all tables and views the
// module's statements name (empty), and the catalogue with these users, their
// company grants, and the role KORVA_USER with rolePassword granted to them.
// Throws ServerError when the folder already holds a server.
struct UserSpec { QString name; QString password; QList<int> companies; };
void createServer(const QString& dir, const QList<UserSpec>& users, const QString& rolePassword);

// Server settings (catalogue table), e.g. "CLOCK_OFFSET_DAYS".
void setServerSetting(const QString& dir, const QString& key, const QString& value);

// The SQL name of a routine: its dotted name in upper case, "." written "__".
inline QString sqlFunctionName(const QString& dotted) { return dotted.toUpper().replace(QLatin1Char('.'), QStringLiteral("__")); }

} // namespace embedded
