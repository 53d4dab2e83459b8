#pragma once
// Opening a server folder from the server's own tools (generator, settings).

#include <QString>
#include <memory>

namespace embedded {

namespace sql { class Db; }

QString schemaFilePath(const QString& dir, const QString& schemaName);
QString catalogueFilePath(const QString& dir);

// True when the folder holds the catalogue or any schema file.
bool holdsServer(const QString& dir);

// Opens an existing server: the catalogue as main, each schema attached under its name.
// Throws ServerError when a file is missing.
std::unique_ptr<sql::Db> openServerFiles(const QString& dir);

// Deletes the catalogue and the schema files of a folder (nothing else in it).
void removeServerFiles(const QString& dir);

} // namespace embedded
