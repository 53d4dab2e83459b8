#pragma once
// The embedded engine as a backend of the data layer: a server folder opened
// through Qt's SQLite driver, each schema file attached under its name, a
// session-private KORVA database (CLAUSULA_IN, DUAL), the user logged on, the
// server routines and Oracle's functions registered; statements rewritten
// from Oracle's dialect, SYSDATE one instant per statement, dates kept as text.

#include "ServerContract.h"

struct sqlite3;
namespace data { class Connection; }

namespace embedded {

// Makes data::Driver::Embedded open the embedded engine. Any number of calls;
// before the first connect of a program that uses the engine.
void registerEngine();

// The server session and SQLite connection behind an open connection on the
// embedded engine; nullptr when it is closed or runs on another backend.
ServerSession* serverSession(const data::Connection& connection);
sqlite3* sqliteHandle(const data::Connection& connection);

} // namespace embedded
