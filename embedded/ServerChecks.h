#pragma once
// Checks of a server folder's files when a session connects, and failures
// told with the file they concern, so that a damaged, foreign or locked file
// is named at once instead of surfacing later as "no such table".

#include <QString>

struct sqlite3;

namespace embedded {

// The schema version every server file of this build carries (PRAGMA user_version).
// Raised with every change of the schema: a server of another version is refused
// at connect, and the demo server of the build folder is made again (make-demo-db --check).
// 2: PONTO_CONTROLE.ORDEM and HISTORICO_ANOMALIA.BANDA may be NULL.
inline constexpr int kSchemaVersion = 2;

// Before the files are opened: the folder exists and can be read, and holds
// the catalogue and every schema file, each one readable.
// Throws ServerError naming the folder or the file.
void checkServerFolder(const QString& dir);

// One server file open on a connection (as main or attached under its schema
// name): it reads as a database, is as long as its header says and
// carries kSchemaVersion. Throws ServerError naming the file.
void checkServerFile(sqlite3* db, const QString& schema);

// Between statements: a schema file removed or replaced since the connection
// opened it (a backup put back, say) is attached again from its path and
// checked, so the session reads what the folder holds now. Throws
// ServerError naming the file when it is gone or fails the check, or when
// the catalogue itself moved (that takes a new connection).
void reattachMovedFiles(sqlite3* db);

// A failure to open or read one server file, told with the file: a lock held
// by another program, a damaged file, or one that cannot be opened.
QString describeFileFailure(const QString& file, int resultCode, const QString& message);

// A failure of SQLite on this connection (its result code and message), told
// with the server file it concerns; a lock held by another program says so.
QString describeFailure(sqlite3* db, int resultCode, const QString& message);

} // namespace embedded
