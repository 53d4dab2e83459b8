/*
 * Holds one statement with its typed parameters and the rows it fetched. setSql() scans the text
 * and builds the parameters, the caller gives each a value, and execSql() or open() runs it on the
 * connection's backend, opening the connection on demand. For open() the private part is the
 * backend's row sink, and the query becomes active only once the whole fetch has succeeded.
 * Closing clears rows and field definitions but keeps the text, the parameters and the affected
 * count.
 */
#include "Query.h"

#include "Backend.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Placeholders.h"
#include "TypeMap.h"

#include <cmath>
#include <optional>
#include <utility>

namespace data {

void Param::setAsFloat(double v) { m_type = FieldType::Double; m_value = v; m_bound = true; }
void Param::setAsInteger(qint32 v) { m_type = FieldType::Int32; m_value = v; m_bound = true; }
void Param::setAsLargeInt(qint64 v) { m_type = FieldType::Int64; m_value = v; m_bound = true; }
void Param::setAsCurrency(double v)
{
    m_type = FieldType::Currency;
    // Rounds to four decimals, halves away from zero: 1.23456 becomes 1.2346.
    m_value = std::round(v * 10000.0) / 10000.0;
    m_bound = true;
}
void Param::setAsString(const QString& v) { m_type = FieldType::String; m_value = v; m_bound = true; }
void Param::setAsDateTime(const QDateTime& v) { m_type = FieldType::DateTime; m_value = v; m_bound = true; }
void Param::setAsDate(const QDate& v) { m_type = FieldType::Date; m_value = v; m_bound = true; }
// Counts as bound, since NULL is a value too. The type stays beside the empty value so that a
// backend can bind a NULL of that type.
void Param::setNull(FieldType type) { m_type = type; m_value = QVariant(); m_bound = true; }

void Param::setValue(const QVariant& v)
{
    m_bound = true;
    m_value = v;
    // A null variant loses its own type here, even a null int; setNull() is the way to keep one.
    if (v.isNull()) { m_type = FieldType::Unknown; m_value = QVariant(); return; }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::UShort:
        m_type = FieldType::Int32; m_value = v.toInt(); break;
    // Unsigned int goes with the 64-bit types because 3000000000 fits it but not a qint32.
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

// The query takes its rows as the backend fetches them: each converted to
// its field's type as it comes, a column the values type once they are all in.
struct Query::Private final : RowSink {
    Connection* connection = nullptr;
    QString sql;
    std::vector<Param> params;
    sql::ParameterScan scan;
    // Why the text could not be scanned. It is kept so that setSql() does not throw and the error
    // comes when the statement is run.
    std::optional<QString> scanError;
    bool active = false;
    std::vector<FieldDef> fieldDefs;
    std::vector<std::vector<QVariant>> rows;
    // -1 before the first run and after one that failed in the connection or the backend. close()
    // leaves it alone, so it can be read after closing.
    int rowsAffected = -1;
    std::vector<int> typedColumns;     // converted row by row
    std::vector<int> untypedColumns;   // typed by their values at finish

    void run(bool fetch);

    void columns(const std::vector<QString>& names, const std::vector<SourceType>& types) override;
    void row(std::vector<QVariant>&& values) override;
    void finish(const std::vector<SourceType>& types) override;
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
    // The list is built anew even for the same text, so earlier values, and pointers from
    // findParam(), do not outlive setSql().
    for (const QString& name : d->scan.names) {
        Param p;
        p.m_name = name;
        d->params.push_back(p);
    }
}

QString Query::sql() const { return d->sql; }
std::vector<Param>& Query::params() { return d->params; }

// Takes the name with or without its colon and in any case: ":ID" finds a parameter written as
// "id". Gives nullptr when there is none, where paramByName() throws.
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
// Moves the rows out and leaves an empty list; the query stays active and keeps its field
// definitions.
std::vector<std::vector<QVariant>> Query::takeRows() { return std::exchange(d->rows, {}); }
int Query::rowsAffected() const { return d->rowsAffected; }

// The checks that need no database come first, so a missing value or a bad text fails without
// opening the connection or running its connect events.
void Query::Private::run(bool fetch)
{
    if (!connection) throw DatabaseError(QStringLiteral("The query has no connection"));
    if (scanError) throw DatabaseError(*scanError);
    if (sql.trimmed().isEmpty()) throw DatabaseError(QStringLiteral("The query has no statement"));
    for (const Param& p : params)
        if (!p.isBound()) throw DatabaseError(QStringLiteral("Parameter '%1' has no value").arg(p.name()));
    rowsAffected = -1;
    connection->ensureOpen();
    // Asked for after ensureOpen(), since each opening makes a new backend. It can still be null
    // if a connect event or a slot of opened() closed the connection again.
    Backend* backend = connection->backend();
    if (!backend) throw DatabaseError(QStringLiteral("The connection is closed"));
    rowsAffected = backend->run(Statement{sql, scan, params}, fetch ? this : nullptr);
}

namespace {

void setType(FieldDef& def, const SourceType& source)
{
    def.type = applyTypeMap(source);
    def.size = source.size;
    def.precision = source.precision;
    def.scale = source.scale;
}

} // namespace

// Sorts the columns by whether their type is known yet: Int32, Unknown, String puts columns 0 and
// 2 in typedColumns and column 1 in untypedColumns. Both lists are cleared first because the same
// object serves later runs.
void Query::Private::columns(const std::vector<QString>& names, const std::vector<SourceType>& types)
{
    fieldDefs.assign(names.size(), FieldDef());
    typedColumns.clear();
    untypedColumns.clear();
    for (size_t c = 0; c < names.size(); ++c) {
        fieldDefs[c].name = names[c];
        if (types[c].type == FieldType::Unknown) {
            untypedColumns.push_back(int(c));
        } else {
            setType(fieldDefs[c], types[c]);
            typedColumns.push_back(int(c));
        }
    }
}

void Query::Private::row(std::vector<QVariant>&& values)
{
    // Values of untyped columns are stored as they came, until finish() knows their type.
    for (int c : typedColumns) convertInPlace(values[c], fieldDefs[c].type);
    rows.push_back(std::move(values));
}

// Reads types only for the columns left open by columns(), then goes over the stored rows a second
// time to convert their values. With no rows the field still gets its type.
void Query::Private::finish(const std::vector<SourceType>& types)
{
    for (int c : untypedColumns) {
        setType(fieldDefs[c], types[c]);
        for (auto& row : rows) convertInPlace(row[c], fieldDefs[c].type);
    }
}

} // namespace data
