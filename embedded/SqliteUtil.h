#pragma once
// Small RAII helpers over the sqlite3 C API for the embedded server's own code.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

#include "ServerContract.h"

namespace embedded::sql {

// Owns a connection opened by the server itself (catalogue tools, generator).
class Db {
public:
    // flags: SQLITE_OPEN_READWRITE, optionally | SQLITE_OPEN_CREATE. Throws ServerError.
    Db(const QString& path, int flags);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    sqlite3* handle() const { return db_; }
    void exec(const QString& sql);            // one or more statements, no results
    // The session whose privileges hold on this connection, when any (Privileges.h).
    ServerSession& session() { return session_; }
private:
    sqlite3* db_ = nullptr;
    ServerSession session_;
};

// A prepared statement; reset and cleared bindings on every rebind.
class Stmt {
public:
    Stmt() = default;
    Stmt(sqlite3* db, const char* sql);       // throws ServerError
    ~Stmt();
    Stmt(Stmt&& o) noexcept : st_(o.st_) { o.st_ = nullptr; }
    Stmt& operator=(Stmt&& o) noexcept;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& reset();
    Stmt& bind(int i, qint64 v);
    Stmt& bind(int i, int v) { return bind(i, qint64(v)); }
    Stmt& bind(int i, double v);
    Stmt& bind(int i, const QString& v);      // null QString binds NULL
    Stmt& bind(int i, const QByteArray& v);   // null QByteArray binds NULL (blob otherwise)
    Stmt& bindNull(int i);
    Stmt& bind(int i, const QVariant& v);     // invalid/null -> NULL
    bool step();                              // true: a row; false: done. Throws on error.
    void run() { step(); reset(); }           // execute a statement without rows

    bool isNull(int c) const { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
    qint64 int64(int c) const { return sqlite3_column_int64(st_, c); }
    double real(int c) const { return sqlite3_column_double(st_, c); }
    QString text(int c) const;
    QByteArray blob(int c) const;
    sqlite3_stmt* get() const { return st_; }
private:
    sqlite3_stmt* st_ = nullptr;
};

[[noreturn]] void raise(sqlite3* db, const QString& context);

} // namespace embedded::sql
