#include "SqliteUtil.h"
#include "ServerContract.h"

#include <utility>

namespace embedded::sql {

void raise(sqlite3* db, const QString& context)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throw ServerError(QStringLiteral("%1: %2").arg(context, msg).toStdString());
}

Db::Db(const QString& path, int flags)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw ServerError(QStringLiteral("cannot open %1: %2").arg(path, msg).toStdString());
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
}

Db::~Db()
{
    sqlite3_close(db_);
}

void Db::exec(const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString refusal = std::exchange(session_.refusal, QString());
        const QString msg = (sqlite3_errcode(db_) & 0xff) == SQLITE_AUTH && !refusal.isEmpty()
                                ? refusal : QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw ServerError(msg.toStdString());
    }
}

Stmt::Stmt(sqlite3* db, const char* sql)
{
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
        raise(db, QStringLiteral("prepare"));
}

Stmt::~Stmt()
{
    sqlite3_finalize(st_);
}

Stmt& Stmt::operator=(Stmt&& o) noexcept
{
    if (this != &o) {
        sqlite3_finalize(st_);
        st_ = o.st_;
        o.st_ = nullptr;
    }
    return *this;
}

Stmt& Stmt::reset()
{
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    return *this;
}

Stmt& Stmt::bind(int i, qint64 v) { sqlite3_bind_int64(st_, i, v); return *this; }
Stmt& Stmt::bind(int i, double v) { sqlite3_bind_double(st_, i, v); return *this; }
Stmt& Stmt::bindNull(int i) { sqlite3_bind_null(st_, i); return *this; }

Stmt& Stmt::bind(int i, const QString& v)
{
    if (v.isNull())
        return bindNull(i);
    const QByteArray u = v.toUtf8();
    sqlite3_bind_text(st_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::bind(int i, const QByteArray& v)
{
    if (v.isNull())
        return bindNull(i);
    sqlite3_bind_blob(st_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::bind(int i, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return bindNull(i);
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Bool:
        return bind(i, v.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        return bind(i, v.toDouble());
    case QMetaType::QByteArray:
        return bind(i, v.toByteArray());
    default:
        return bind(i, v.toString());
    }
}

bool Stmt::step()
{
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3* db = sqlite3_db_handle(st_);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(st_);
    throw ServerError(msg.toStdString());
}

QString Stmt::text(int c) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
    if (!p)
        return QString();
    return QString::fromUtf8(p, sqlite3_column_bytes(st_, c));
}

QByteArray Stmt::blob(int c) const
{
    const void* p = sqlite3_column_blob(st_, c);
    const int n = sqlite3_column_bytes(st_, c);
    if (!p)
        return QByteArray();
    return QByteArray(static_cast<const char*>(p), n);
}

} // namespace embedded::sql
