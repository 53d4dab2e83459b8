#include "ServerChecks.h"

#include "ServerContract.h"
#include "ServerFiles.h"

#include "platform/files/FileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include <utility>
#include <vector>

namespace embedded {

namespace {

[[noreturn]] void fail(const QString& msg) { throw ServerError(msg.toStdString()); }

QString inUse(const QString& file, const QString& message)
{
    return QStringLiteral("The server file \"%1\" is in use by another program (%2)").arg(file, message);
}

bool isLock(int resultCode)
{
    const int primary = resultCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The server files of a connection: (schema name, file), the catalogue first.
std::vector<std::pair<QString, QString>> serverFiles(sqlite3* db)
{
    std::vector<std::pair<QString, QString>> files;
    for (const QString& schema : QStringList{QStringLiteral("main")} + schemaNames()) {
        const char* path = sqlite3_db_filename(db, schema.toUtf8().constData());
        if (path && *path)
            files.emplace_back(schema, QString::fromUtf8(path));
    }
    return files;
}

// Runs a one-value PRAGMA; the result code and the value or message.
std::pair<int, QString> pragma(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    QString value;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        value = QString::fromUtf8(sqlite3_errmsg(db));
        rc = sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(st);
    return {rc, value};
}

// True when another connection holds a lock on the file that keeps this one
// from reading or from writing. Probes with a connection of its own, without waiting.
bool lockedByAnother(const QString& file)
{
    sqlite3* probe = nullptr;
    bool locked = false;
    if (sqlite3_open_v2(file.toUtf8().constData(), &probe, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        locked = sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_BUSY
            || sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
        sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(probe);
    return locked;
}

// True when the file a schema was opened from is no longer at its path.
bool hasMoved(sqlite3* db, const QByteArray& schema)
{
    int moved = 0;
    return sqlite3_file_control(db, schema.constData(), SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

// One ATTACH or DETACH with its text arguments; a failure names `file`.
void run(sqlite3* db, const char* sql, const QString& file, const QStringList& args)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        for (int i = 0; i < args.size(); ++i) {
            const QByteArray a = args[i].toUtf8();
            sqlite3_bind_text(st, i + 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        }
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        fail(describeFileFailure(file, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace

void checkServerFolder(const QString& dir)
{
    if (dir.trimmed().isEmpty())
        fail(QStringLiteral("No server folder given: the parameter \"Database\" is empty"));
    const QFileInfo folder(dir);
    if (!folder.exists())
        fail(QStringLiteral("The server folder \"%1\" does not exist").arg(dir));
    if (!folder.isDir())
        fail(QStringLiteral("\"%1\" is a file, not a server folder").arg(dir));
    if (!folder.isReadable() || !folder.isExecutable())
        fail(QStringLiteral("The server folder \"%1\" cannot be read (permission denied)").arg(dir));
    // Whoever may write into the folder may put files of their own in place of the server's.
    if (const QString others = files::writableByOthers(dir); !others.isEmpty())
        fail(QStringLiteral("The server folder \"%1\" is refused: users other than its owner can write into it "
                            "(%2) and so replace the server's files; make it the owner's alone (chmod 700)")
                 .arg(dir, others));
    QStringList files{catalogueFilePath(dir)};
    for (const QString& s : schemaNames())
        files << schemaFilePath(dir, s);
    for (const QString& f : files) {
        const QFileInfo file(f);
        if (!file.exists())
            fail(QStringLiteral("The server folder \"%1\" holds no %2").arg(dir, file.fileName()));
        if (!file.isFile())
            fail(QStringLiteral("The server file \"%1\" is not a file").arg(f));
        if (!file.isReadable())
            fail(QStringLiteral("The server file \"%1\" cannot be read (permission denied)").arg(f));
    }
}

QString describeFileFailure(const QString& file, int resultCode, const QString& message)
{
    const int primary = resultCode & 0xff;
    if (isLock(resultCode))
        return inUse(file, message);
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return QStringLiteral("The server file \"%1\" is damaged or not a database (%2)").arg(file, message);
    return QStringLiteral("The server file \"%1\" cannot be opened (%2)").arg(file, message);
}

void checkServerFile(sqlite3* db, const QString& schema)
{
    const QString file = QString::fromUtf8(sqlite3_db_filename(db, schema.toUtf8().constData()));
    // Reading the schema parses the header and the first pages (a file that is
    // no database, or shorter than its header says, fails here); the size check
    // names a file cut short. Both cost the same whatever the history kept,
    // where an integrity check reads every page at every connect.
    const auto [rc, tables] = pragma(db, QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_master").arg(schema));
    if (rc != SQLITE_OK)
        fail(describeFileFailure(file, rc, tables));
    const qint64 pages = pragma(db, QStringLiteral("PRAGMA \"%1\".page_count").arg(schema)).second.toLongLong();
    const qint64 pageSize = pragma(db, QStringLiteral("PRAGMA \"%1\".page_size").arg(schema)).second.toLongLong();
    if (QFileInfo(file).size() < pages * pageSize)
        fail(QStringLiteral("The server file \"%1\" is damaged (cut short: %2 bytes where %3 are expected)")
                 .arg(file).arg(QFileInfo(file).size()).arg(pages * pageSize));
    const int version = pragma(db, QStringLiteral("PRAGMA \"%1\".user_version").arg(schema)).second.toInt();
    if (version == 0)
        fail(QStringLiteral("The server file \"%1\" holds no server schema (an empty or foreign database)").arg(file));
    if (version != kSchemaVersion)
        fail(QStringLiteral("The server file \"%1\" has schema version %2 where version %3 is expected: "
                            "create the server folder again")
                 .arg(file).arg(version).arg(kSchemaVersion));
}

void reattachMovedFiles(sqlite3* db)
{
    const char* main = sqlite3_db_filename(db, "main");
    if (!main || !*main)
        return;
    const QString catalogue = QString::fromUtf8(main);
    if (hasMoved(db, "main"))
        fail(QStringLiteral("The server file \"%1\" was removed or replaced after the session connected: connect again")
                 .arg(catalogue));
    const QString dir = QFileInfo(catalogue).absolutePath();
    for (const QString& schema : schemaNames()) {
        const QByteArray name = schema.toUtf8();
        const char* attached = sqlite3_db_filename(db, name.constData());
        if (attached && !hasMoved(db, name))
            continue;
        if (attached)
            run(db, "DETACH DATABASE ?1", QString::fromUtf8(attached), {schema});
        const QString file = schemaFilePath(dir, schema);
        if (!QFileInfo(file).isFile())
            fail(QStringLiteral("The server file \"%1\" was removed after the session connected").arg(file));
        run(db, "ATTACH DATABASE ?1 AS ?2", file, {file, schema});
        try {
            checkServerFile(db, schema);
        } catch (const ServerError&) {
            run(db, "DETACH DATABASE ?1", file, {schema});
            throw;
        }
        // The server routines keep results while the connection's change
        // count stands still: a file attached again counts as a change.
        run(db, "UPDATE KORVA.DUAL SET DUMMY = DUMMY", file, {});
    }
}

namespace {
// True when the file does not pass the check made at connect. Probes with a
// connection of its own.
bool damaged(const QString& file)
{
    sqlite3* probe = nullptr;
    bool bad = sqlite3_open_v2(file.toUtf8().constData(), &probe, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK;
    if (!bad) {
        try {
            checkServerFile(probe, QStringLiteral("main"));
        } catch (const ServerError&) {
            bad = true;
        }
    }
    sqlite3_close(probe);
    return bad;
}
} // namespace

QString describeFailure(sqlite3* db, int resultCode, const QString& message)
{
    if (!db)
        return message;
    const std::vector<std::pair<QString, QString>> files = serverFiles(db);
    if (isLock(resultCode)) {
        for (const auto& [schema, file] : files)
            if (lockedByAnother(file))
                return inUse(file, message);
        return QStringLiteral("A server file is in use by another program (%1)").arg(message);
    }
    const int primary = resultCode & 0xff;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_READONLY
        || primary == SQLITE_PERM || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        for (const auto& [schema, file] : files) {
            const QFileInfo f(file);
            if (!f.exists() || !f.isReadable())
                return QStringLiteral("%1: the server file \"%2\" is gone or cannot be read").arg(message, file);
        }
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
            for (const auto& [schema, file] : files)
                if (damaged(file))
                    return QStringLiteral("The server file \"%1\" is damaged or not a database (%2)").arg(file, message);
        return QStringLiteral("%1 (server folder \"%2\")").arg(message, QFileInfo(files.empty() ? QString() : files.front().second).absolutePath());
    }
    return message;
}

} // namespace embedded
