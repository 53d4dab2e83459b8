#include "Query.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "OracleFunctions.h"
#include "Placeholders.h"
#include "StatementCache.h"
#include "TypeMap.h"
#include "../../embedded/ServerChecks.h"
#include "../../embedded/ServerContract.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <cmath>
#include <optional>

namespace data {

void Param::setAsFloat(double v) { m_type = FieldType::Double; m_value = v; m_bound = true; }
void Param::setAsInteger(qint32 v) { m_type = FieldType::Int32; m_value = v; m_bound = true; }
void Param::setAsLargeInt(qint64 v) { m_type = FieldType::Int64; m_value = v; m_bound = true; }
void Param::setAsCurrency(double v)
{
    m_type = FieldType::Currency;
    m_value = std::round(v * 10000.0) / 10000.0;
    m_bound = true;
}
void Param::setAsString(const QString& v) { m_type = FieldType::String; m_value = v; m_bound = true; }
void Param::setAsDateTime(const QDateTime& v) { m_type = FieldType::DateTime; m_value = v; m_bound = true; }
void Param::setAsDate(const QDate& v) { m_type = FieldType::Date; m_value = v; m_bound = true; }
void Param::setNull(FieldType type) { m_type = type; m_value = QVariant(); m_bound = true; }

void Param::setValue(const QVariant& v)
{
    m_bound = true;
    m_value = v;
    if (v.isNull()) { m_type = FieldType::Unknown; m_value = QVariant(); return; }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::UShort:
        m_type = FieldType::Int32; m_value = v.toInt(); break;
    case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Long:
        m_type = FieldType::Int64; m_value = v.toLongLong(); break;
    case QMetaType::Double: case QMetaType::Float:
        m_type = FieldType::Double; m_value = v.toDouble(); break;
    case QMetaType::QDateTime: m_type = FieldType::DateTime; break;
    case QMetaType::QDate: m_type = FieldType::Date; break;
    case QMetaType::Bool: m_type = FieldType::Boolean; break;
    case QMetaType::QByteArray: m_type = FieldType::Blob; break;
    default: m_type = FieldType::String; m_value = v.toString(); break;
    }
}

namespace {

QString driverMessage(const QSqlError& e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.driverText().trimmed() : db;
}

// The driver's message; the embedded engine's also names the server file
// the failure concerns.
QString failureMessage(const Connection& c, const QSqlError& e)
{
    if (c.driver() != Driver::Embedded)
        return driverMessage(e);
    return embedded::describeFailure(c.sqliteHandle(), e.nativeErrorCode().toInt(), driverMessage(e));
}

// A parameter's value as the driver takes it. The embedded engine keeps
// dates as text and, like Oracle, an empty text as NULL.
QVariant bindValue(const Param& p, Driver driver)
{
    const QVariant& v = p.value();
    if (v.isNull()) {
        switch (p.type()) {
        case FieldType::Double: case FieldType::Currency: case FieldType::Bcd: case FieldType::FmtBcd:
            return QVariant(QMetaType::fromType<double>());
        case FieldType::SByte: case FieldType::Int16: case FieldType::Int32:
            return QVariant(QMetaType::fromType<int>());
        case FieldType::Int64: return QVariant(QMetaType::fromType<qlonglong>());
        case FieldType::Date: case FieldType::DateTime: case FieldType::DateTimeStamp:
            return driver == Driver::Embedded ? QVariant(QMetaType::fromType<QString>()) : QVariant(QMetaType::fromType<QDateTime>());
        case FieldType::Blob: return QVariant(QMetaType::fromType<QByteArray>());
        default: return QVariant(QMetaType::fromType<QString>());
        }
    }
    if (driver != Driver::Embedded) {
        if (p.type() == FieldType::Date) return QDateTime(v.toDate(), QTime(0, 0));
        return v;
    }
    switch (p.type()) {
    case FieldType::Date: return dateTimeToText(QDateTime(v.toDate(), QTime(0, 0)));
    case FieldType::DateTime: case FieldType::DateTimeStamp: return dateTimeToText(v.toDateTime());
    case FieldType::String: case FieldType::Memo:
        return v.toString().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : v;
    case FieldType::Boolean: return v.toBool() ? 1 : 0;
    default: return v;
    }
}

QString scrub(QString message, const QString& secret)
{
    if (!secret.isEmpty()) message.replace(secret, QStringLiteral("********"));
    return message;
}

} // namespace

struct Query::Private {
    Connection* connection = nullptr;
    QString sql;
    std::vector<Param> params;
    sql::ParameterScan scan;
    std::optional<QString> scanError;
    bool active = false;
    std::vector<FieldDef> fieldDefs;
    std::vector<std::vector<QVariant>> rows;
    int rowsAffected = -1;

    void run(bool fetch);
};

Query::Query(Connection* connection) : d(std::make_unique<Private>())
{
    d->connection = connection;
}

Query::~Query() = default;

Connection* Query::connection() const { return d->connection; }

void Query::setSql(const QString& sql)
{
    close();
    d->sql = sql;
    d->params.clear();
    d->scanError.reset();
    try {
        d->scan = sql::cachedParameterScan(sql);
    } catch (const DatabaseError& e) {
        d->scan = {};
        d->scanError = e.message();
    }
    for (const QString& name : d->scan.names) {
        Param p;
        p.m_name = name;
        d->params.push_back(p);
    }
}

QString Query::sql() const { return d->sql; }
std::vector<Param>& Query::params() { return d->params; }

Param* Query::findParam(const QString& name)
{
    QStringView n(name);
    if (n.startsWith(u':')) n = n.mid(1);
    for (Param& p : d->params)
        if (n.compare(p.m_name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = findParam(name)) return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void Query::execSql()
{
    close();
    d->run(false);
}

void Query::open()
{
    close();
    try {
        d->run(true);
    } catch (...) {
        close();   // no half-fetched rows left behind
        throw;
    }
    d->active = true;
}

void Query::close()
{
    d->active = false;
    d->fieldDefs.clear();
    d->rows.clear();
}

bool Query::isActive() const { return d->active; }
const std::vector<FieldDef>& Query::fieldDefs() const { return d->fieldDefs; }
const std::vector<std::vector<QVariant>>& Query::rows() const { return d->rows; }
int Query::rowsAffected() const { return d->rowsAffected; }

void Query::Private::run(bool fetch)
{
    if (!connection) throw DatabaseError(QStringLiteral("The query has no connection"));
    if (scanError) throw DatabaseError(*scanError);
    if (sql.trimmed().isEmpty()) throw DatabaseError(QStringLiteral("The query has no statement"));
    for (const Param& p : params)
        if (!p.isBound()) throw DatabaseError(QStringLiteral("Parameter '%1' has no value").arg(p.name()));
    rowsAffected = -1;
    connection->ensureOpen();
    const Driver driver = connection->driver();

    QString text;
    QString secret;   // a role password: never part of an error message
    if (driver == Driver::Embedded) {
        const sql::Rewritten r = sql::embeddedStatement(sql);
        if (r.kind == sql::Rewritten::Kind::SetRole) {
            if (fetch) throw DatabaseError(QStringLiteral("SET ROLE returns no rows"));
            try {
                embedded::setRole(connection->sqliteHandle(), *connection->serverSession(), r.role, r.password);
            } catch (const embedded::ServerError& e) {
                throw DatabaseError(scrub(QString::fromStdString(e.what()), r.password));
            }
            rowsAffected = 0;
            return;
        }
        text = r.sql;
    } else {
        secret = sql::setRolePassword(sql);
        text = sql::normalisePlaceholders(sql, driver == Driver::Oracle ? sql::PlaceholderStyle::NamedUpper
                                                                        : sql::PlaceholderStyle::Positional);
    }

    const auto paramFor = [this](const QString& upper) -> const Param& {
        for (const Param& p : params)
            if (p.name().compare(upper, Qt::CaseInsensitive) == 0) return p;
        throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(upper));
    };

    // SYSDATE stays one instant while the statement runs and its rows are fetched.
    const sql::StatementClock clock(driver == Driver::Embedded ? connection->sqliteHandle() : nullptr);
    QSqlQuery q(connection->database());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(text)) throw DatabaseError(scrub(failureMessage(*connection, q.lastError()), secret));
    if (driver == Driver::Oracle) {
        for (const Param& p : params) q.bindValue(u':' + p.name().toUpper(), bindValue(p, driver));
    } else {
        for (const QString& name : scan.occurrences) q.addBindValue(bindValue(paramFor(name), driver));
    }
    if (!q.exec()) throw DatabaseError(scrub(failureMessage(*connection, q.lastError()), secret));
    rowsAffected = q.numRowsAffected();
    if (!fetch) return;

    const QSqlRecord rec = q.record();
    const int columns = rec.count();
    std::vector<QString> declared(columns);
    if (driver == Driver::Embedded) {
        const QVariant h = q.result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) {
            sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(h.constData());
            for (int c = 0; st && c < columns; ++c)
                declared[c] = QString::fromUtf8(sqlite3_column_decltype(st, c));
        }
    }
    while (q.next()) {
        std::vector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c) row[c] = q.value(c);
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid()) throw DatabaseError(failureMessage(*connection, q.lastError()));

    fieldDefs.resize(columns);
    for (int c = 0; c < columns; ++c) {
        SourceType src;
        if (driver == Driver::Embedded) {
            src = sourceTypeFromDeclared(declared[c]);
            if (src.type == FieldType::Unknown) src = sourceTypeFromValues(rows, c);
        } else {
            const QSqlField f = rec.field(c);
            src = sourceTypeFromQt(f.metaType(), f.length(), f.precision());
        }
        FieldDef& def = fieldDefs[c];
        def.name = rec.fieldName(c);
        // SQLite names a qualified rowid "rowid"; Oracle says ROWID.
        if (def.name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) def.name = QStringLiteral("ROWID");
        def.type = applyTypeMap(src);
        def.size = src.size;
        def.precision = src.precision;
        def.scale = src.scale;
        for (auto& row : rows) row[c] = convertValue(row[c], def.type);
    }
}

} // namespace data
