#pragma once
// What a connection to a server folder may do. A user's session holds the
// line the plant's Oracle holds for the module's role: it reads the plant's
// tables, views and functions and writes only its scratch table
// KORVA.CLAUSULA_IN. The administrator's connection (the server's own tools)
// may change every table, the catalogue included, but reaches no file outside
// the server folder. Both run in SQLite's defensive mode (no writable_schema,
// no shadow-table writes). The checks are SQLite's authorizer, called while a
// statement is prepared, so they cost nothing per row.

#include "ServerContract.h"

struct sqlite3;

namespace embedded {

// Installs the checks on a connection whose session (user or administrator,
// ServerSession::administrator) outlives it. Throws ServerError.
void enforcePrivileges(sqlite3* db, ServerSession* session);

// While one lives, the server's own statements on the session's connection
// (package functions reading the catalogue, files attached again) pass unchecked.
class ServerWork {
public:
    explicit ServerWork(ServerSession* session) : m_session(session) { if (m_session) ++m_session->serverWork; }
    ~ServerWork() { if (m_session) --m_session->serverWork; }
    ServerWork(const ServerWork&) = delete;
    ServerWork& operator=(const ServerWork&) = delete;
private:
    ServerSession* m_session;
};

// A statement that needs a system privilege (a schema change, the server's
// files): refused for a user's session with Oracle's ORA-01031 naming it
// (empty for the administrator, whose tools may run it).
QString systemPrivilegeRefusal(const ServerSession& session, const QString& statement);

// The Oracle error for the last statement refused on the session (empty when
// none), taken: the next refusal starts afresh.
QString takeRefusal(ServerSession* session);

} // namespace embedded
