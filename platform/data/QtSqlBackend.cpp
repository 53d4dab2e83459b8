/*
 * Runs statements on one named QSqlDatabase. run() normalises the text and picks out a role
 * password; runText() then gets a prepared query, binds the values, executes, and either returns
 * the affected count or feeds the sink its columns, rows and final types, in that order. Two
 * subclasses supply the opening and the placeholder style. Prepared queries are kept per session
 * and must be dropped before the database is removed.
 */
#include "QtSqlBackend.h"

#include "DatabaseError.h"
#include "KeptStatements.h"
#include "Query.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace data {

namespace {

// Closes and unregisters a Qt connection. A name no longer registered is ignored, so close()
// followed by the destructor does the work once. The local handle lives in its own block because
// Qt expects no QSqlDatabase copy to exist when a connection is removed.
void removeDatabase(const QString& name)
{
    if (!QSqlDatabase::contains(name)) return;
    { QSqlDatabase db = QSqlDatabase::database(name, false); db.close(); }
    QSqlDatabase::removeDatabase(name);
}

// Enough for every statement of a report; the oldest not in use goes first.
constexpr size_t kPreparedKept = 16;

} // namespace

// A query with the text it was prepared from. Empty text marks an entry that runText() drops after
// its one use.
struct QtSqlBackend::Prepared {
    QString text;
    QSqlQuery query;
    bool busy = false;
};

QtSqlBackend::QtSqlBackend() = default;

QtSqlBackend::~QtSqlBackend()
{
    m_prepared.clear();
    removeDatabase(m_connectionName);
}

void QtSqlBackend::close()
{
    m_prepared.clear();   // before the database: a query keeps it in use
    removeDatabase(m_connectionName);
}

QtSqlBackend::Prepared& QtSqlBackend::prepared(const QString& text, const QString& secret)
{
    // Only an idle entry is reused, so a statement run again while its own rows are being read
    // gets a second query. The new query is prepared before an old one is evicted, so a failed
    // prepare leaves the kept list as it was. When all 16 are busy nothing is evicted and the list
    // grows past the limit.
    return keptOrMade(m_prepared, kPreparedKept, text, [&] {
        auto fresh = std::make_unique<Prepared>(Prepared{text, QSqlQuery(database()), false});
        // Rows are read once and in order, so the driver need not keep those already passed. This
        // has to be set before the query executes.
        fresh->query.setForwardOnly(true);
        // Where the driver honours this, numbers arrive as double and not as text, which loses
        // digits beyond a double's precision.
        fresh->query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!fresh->query.prepare(text))
            throw DatabaseError(withoutSecret(failureMessage(fresh->query.lastError()), secret));
        if (!secret.isEmpty())
            fresh->text.clear();   // a text holding a password is not kept to be found again
        return fresh;
    });
}

void QtSqlBackend::forget(const Prepared* entry)
{
    forgetKept(m_prepared, entry);
}

QSqlDatabase QtSqlBackend::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QString QtSqlBackend::withoutSecret(QString message, const QString& secret)
{
    if (!secret.isEmpty()) message.replace(secret, QStringLiteral("********"));
    return message;
}

QString QtSqlBackend::driverMessage(const QSqlError& e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.driverText().trimmed() : db;
}

QSqlDatabase QtSqlBackend::addDatabase(const QString& qtDriver, const QString& connectionName, const QString& missing)
{
    if (!QSqlDatabase::isDriverAvailable(qtDriver)) throw DatabaseError(missing);
    // Recorded before the database is registered, so that close() and the destructor can find it
    // however the opening ends.
    m_connectionName = connectionName;
    return QSqlDatabase::addDatabase(qtDriver, connectionName);
}

void QtSqlBackend::openDatabase(QSqlDatabase& db, const std::function<QString(const QSqlError&)>& message)
{
    if (db.open()) return;
    const QString text = message(db.lastError());
    // db refers to the caller's handle; emptying it leaves no copy in use when the connection is
    // removed. The error text was taken before, while the database could still give it.
    db = QSqlDatabase();
    removeDatabase(m_connectionName);
    throw DatabaseError(text);
}

// The null keeps a type so that the driver can bind it as the matching SQL type. A parameter
// nulled through Param::setValue() has type Unknown and ends in the default, a null string.
QVariant typedNull(const Param& p, QMetaType dateType)
{
    switch (p.type()) {
    case FieldType::Double: case FieldType::Currency: case FieldType::Bcd: case FieldType::FmtBcd:
        return QVariant(QMetaType::fromType<double>());
    case FieldType::SByte: case FieldType::Int16: case FieldType::Int32:
        return QVariant(QMetaType::fromType<int>());
    case FieldType::Int64: return QVariant(QMetaType::fromType<qlonglong>());
    case FieldType::Date: case FieldType::DateTime: case FieldType::DateTimeStamp:
        return QVariant(dateType);
    case FieldType::Blob: return QVariant(QMetaType::fromType<QByteArray>());
    default: return QVariant(QMetaType::fromType<QString>());
    }
}

const Param& QtSqlBackend::paramNamed(const Statement& s, const QString& name)
{
    for (const Param& p : s.params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

QVariant QtSqlBackend::bindValue(const Param& p) const
{
    const QVariant& v = p.value();
    if (v.isNull()) return typedNull(p, QMetaType::fromType<QDateTime>());
    // A plain date gets midnight as its time, so 5 March is bound as 5 March 00:00 and dates reach
    // the driver in the same form as date-times.
    if (p.type() == FieldType::Date) return QDateTime(v.toDate(), QTime(0, 0));
    return v;
}

QString QtSqlBackend::failureMessage(const QSqlError& e) const
{
    return driverMessage(e);
}

std::vector<SourceType> QtSqlBackend::columnTypes(const QSqlQuery&, const QSqlRecord& rec) const
{
    std::vector<SourceType> types(rec.count());
    for (int c = 0; c < rec.count(); ++c) {
        const QSqlField f = rec.field(c);
        types[c] = sourceTypeFromQt(f.metaType(), f.length(), f.precision());
    }
    return types;
}

int QtSqlBackend::run(const Statement& s, RowSink* rows)
{
    return runText(s, sql::normalisePlaceholders(s.sql, placeholderStyle()), sql::setRolePassword(s.sql), rows);
}

int QtSqlBackend::runText(const Statement& s, const QString& text, const QString& secret, RowSink* sink)
{
    // The reference survives a nested run that adds or evicts entries: the list holds pointers,
    // and a busy entry is not evicted.
    Prepared& entry = prepared(text, secret);
    // The statement is reset when done; one that failed or was cut short is not kept.
    struct InUse {
        QtSqlBackend& backend;
        Prepared& entry;
        bool done = false;
        // Runs on every way out, exceptions included. finish() releases the result but keeps the
        // query prepared for the next run. forget() destroys the entry, so it must come last.
        ~InUse()
        {
            entry.query.finish();
            entry.busy = false;
            if (!done || entry.text.isEmpty())
                backend.forget(&entry);
        }
    } inUse{*this, entry};
    entry.busy = true;
    QSqlQuery& q = entry.query;
    if (placeholderStyle() == sql::PlaceholderStyle::NamedUpper) {
        for (const Param& p : s.params) q.bindValue(u':' + p.name().toUpper(), bindValue(p));
    } else {
        int position = 0;
        // A name used twice is bound twice: for "a = :x or b = :y or c = :x" the occurrences are
        // X, Y, X, and positions 0, 1 and 2 take the values of x, y and x.
        for (const QString& name : s.scan.occurrences) q.bindValue(position++, bindValue(paramNamed(s, name)));
    }
    if (!q.exec()) throw DatabaseError(withoutSecret(failureMessage(q.lastError()), secret));
    // Qt leaves this number undefined for a SELECT, so it must not be taken for the count of
    // fetched rows.
    const int rowsAffected = q.numRowsAffected();
    if (!sink) {
        inUse.done = true;
        return rowsAffected;
    }

    const QSqlRecord rec = q.record();
    const int columns = rec.count();
    std::vector<QString> names(columns);
    for (int c = 0; c < columns; ++c) names[c] = rec.fieldName(c);
    std::vector<SourceType> types = columnTypes(q, rec);
    // The columns whose type the values tell, each read as it passes.
    std::vector<std::pair<int, TypeFromValues>> byValues;
    for (int c = 0; c < columns; ++c)
        if (types[c].type == FieldType::Unknown) byValues.emplace_back(c, TypeFromValues());
    // Unknown types go out as they are, which tells the sink which columns have to wait for
    // finish().
    sink->columns(names, types);
    while (q.next()) {
        std::vector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c) row[c] = q.value(c);
        // Must come before the row is moved to the sink, which may leave it without values.
        for (auto& [c, values] : byValues) values.add(row[c]);
        sink->row(std::move(row));
    }
    // next() returns false on a fetch error as well as at the end, so leaving the loop does not
    // prove that all rows arrived.
    if (q.lastError().isValid()) throw DatabaseError(failureMessage(q.lastError()));
    for (const auto& [c, values] : byValues) types[c] = values.type();
    // Set before finish(): the query itself has succeeded, so an exception from the sink there
    // does not cost the prepared statement, while one from columns() or row() does.
    inUse.done = true;
    sink->finish(types);
    return rowsAffected;
}

namespace {

// Differs from the base only in how it opens and in binding by name; values, failure messages and
// column types are the base's.
class OciBackend final : public QtSqlBackend {
public:
    void open(const QString& name, const ConnectionParams& params) override
    {
        QSqlDatabase db = addDatabase(QStringLiteral("QOCI"), name,
                                      QStringLiteral("The Qt driver QOCI is not installed; connect through QODBC with Oracle's ODBC driver"));
        db.setDatabaseName(params.value(QStringLiteral("Database")));
        db.setUserName(params.value(QStringLiteral("User_Name")));
        db.setPassword(params.value(QStringLiteral("Password")));
        openDatabase(db, driverMessage);
    }
    sql::PlaceholderStyle placeholderStyle() const override { return sql::PlaceholderStyle::NamedUpper; }
};

class OdbcBackend final : public QtSqlBackend {
public:
    void open(const QString& name, const ConnectionParams& params) override
    {
        QSqlDatabase db = addDatabase(QStringLiteral("QODBC"), name, QStringLiteral("The Qt driver QODBC is not installed"));
        const QString odbcDriver = params.value(QStringLiteral("ODBC_DRIVER"));
        // With a driver named, the whole connection string, login included, travels as the
        // database name. User and password are then left unset, so Qt has nothing to append a
        // second time.
        if (!odbcDriver.isEmpty()) {
            db.setDatabaseName(odbcConnectionString(odbcDriver, params.value(QStringLiteral("Database")),
                                                    params.value(QStringLiteral("User_Name")),
                                                    params.value(QStringLiteral("Password"))));
        } else {
            // A DSN: Qt writes "DSN=" before the name and appends UID and PWD as given.
            db.setDatabaseName(odbcValue(params.value(QStringLiteral("Database"))));
            db.setUserName(odbcValue(params.value(QStringLiteral("User_Name"))));
            db.setPassword(odbcValue(params.value(QStringLiteral("Password"))));
        }
        openDatabase(db, driverMessage);
    }
    sql::PlaceholderStyle placeholderStyle() const override { return sql::PlaceholderStyle::Positional; }
};

} // namespace

std::unique_ptr<Backend> makeOciBackend() { return std::make_unique<OciBackend>(); }
std::unique_ptr<Backend> makeOdbcBackend() { return std::make_unique<OdbcBackend>(); }

// Returns a plain value unchanged. One with ';', a brace, or white space at either end is wrapped
// in braces, and a closing brace inside is doubled so that it does not end the value early:
// "a;b}c" becomes "{a;b}}c}".
QString odbcValue(const QString& value)
{
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}')
        && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + v + u'}';
}

QString odbcConnectionString(const QString& driverName, const QString& database,
                             const QString& user, const QString& password)
{
    QStringList parts{QStringLiteral("DRIVER=") + odbcValue(driverName)};
    // Empty parts are left out: driver "X" with database "D" and no login gives
    // "DRIVER=X;Database=D".
    if (!database.isEmpty()) parts << QStringLiteral("Database=") + odbcValue(database);
    if (!user.isEmpty()) parts << QStringLiteral("UID=") + odbcValue(user);
    if (!password.isEmpty()) parts << QStringLiteral("PWD=") + odbcValue(password);
    return parts.join(u';');
}

} // namespace data
