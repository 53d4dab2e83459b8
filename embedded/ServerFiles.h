#pragma once
// Opening a server folder from the server's own tools (generator, settings).

#include <QString>
#include <QStringList>
#include <memory>

namespace embedded {

namespace sql { class Db; }

QString schemaFilePath(const QString& dir, const QString& schemaName);
QString catalogueFilePath(const QString& dir);

// The catalogue and the schema files of a folder.
QStringList serverFilePaths(const QString& dir);

// True when the folder holds the catalogue or any schema file.
bool holdsServer(const QString& dir);

// Opens an existing server as its administrator: the catalogue as main, each
// schema attached under its name; every table writable, no file outside the
// folder reachable. Only the owner of the server's files may. Throws
// ServerError when a file is missing or belongs to another user.
std::unique_ptr<sql::Db> openServerFiles(const QString& dir);

// Leaves the server's files readable and writable by their owner only, and
// the folder usable by its owner only. Throws ServerError.
void restrictServerFiles(const QString& dir);

// Deletes the catalogue and the schema files of a folder (nothing else in it).
void removeServerFiles(const QString& dir);

} // namespace embedded
