#include "EngineBackend.h"

#include "DirectStatements.h"
#include "OracleFunctions.h"
#include "Privileges.h"
#include "Schema.h"
#include "ServerChecks.h"
#include "StatementCache.h"

#include "platform/data/Connection.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Query.h"
#include "platform/data/QtSqlBackend.h"
#include "platform/data/TypeMap.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <optional>

namespace embedded {

namespace {

using data::DatabaseError;

// URI with mode=rw: SQLite refuses to create a file that is not there.
QString existingFileUri(const QString& path)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    return url.toString(QUrl::FullyEncoded);
}

void exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw DatabaseError(msg);
    }
}

void attach(sqlite3* db, const QString& uri, const QString& schema)
{
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema).toUtf8();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray u = uri.toUtf8();
        sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

// SQLite's words for what Oracle reports with its own code and message.
QString oracleMessage(const QString& message)
{
    const auto after = [&message](QLatin1String prefix) { return message.mid(prefix.size()).trimmed(); };
    const auto identifier = [](const QString& name) {
        return QStringLiteral("\"%1\"").arg(name.split(u'.').join(QStringLiteral("\".\"")));
    };
    static const QLatin1String noColumn("no such column:"), noFunction("no such function:"), noTable("no such table:");
    if (message.startsWith(noColumn))
        return QStringLiteral("ORA-00904: %1: invalid identifier").arg(identifier(after(noColumn)));
    if (message.startsWith(noFunction))
        return QStringLiteral("ORA-00904: %1: invalid identifier").arg(identifier(after(noFunction)));
    if (message.startsWith(noTable))
        return QStringLiteral("ORA-00942: table or view does not exist (%1)").arg(after(noTable));
    if (message.startsWith(QLatin1String("wrong number of arguments to function")))
        return QStringLiteral("ORA-00909: invalid number of arguments (%1)").arg(message);
    if (message.startsWith(QLatin1String("SELECTs to the left and right of ")))
        return QStringLiteral("ORA-01789: query block has incorrect number of result columns");
    if (message.startsWith(QLatin1String("ambiguous column name: ")))
        return QStringLiteral("ORA-00918: column ambiguously defined (%1)").arg(message.mid(23));
    return message;
}

// A trial of the statement with its select-list aliases renamed: when a
// condition's name no longer resolves, it named an alias, which Oracle refuses.
void refuseAliasInConditions(sqlite3* db, const QString& probe)
{
    const QByteArray sql = probe.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    const QString message = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (message.startsWith(QLatin1String("no such column:"))) throw DatabaseError(oracleMessage(message));
}

// Oracle's type for a result column that is no table's column; a parameter
// has its value's.
engine::OracleType oracleTypeOf(const engine::ExpressionType& e, const data::Statement& s)
{
    using engine::OracleType;
    using data::FieldType;
    if (e.type != OracleType::Parameter) return e.type;
    OracleType type = OracleType::Unknown;
    for (const data::Param& p : s.params) {
        if (p.name().compare(e.parameter, Qt::CaseInsensitive) != 0) continue;
        switch (p.type()) {
        case FieldType::Date: case FieldType::DateTime: case FieldType::DateTimeStamp: type = OracleType::Date; break;
        case FieldType::String: case FieldType::Memo: type = OracleType::Text; break;
        case FieldType::Unknown: case FieldType::Blob: break;
        default: type = OracleType::Number; break;
        }
    }
    return type;
}

// Between the fetch and the caller's sink: the columns named as Oracle names
// them, an expression typed as Oracle types it. A text expression's width,
// and the type of a server routine's value, are told by the values.
class OracleColumns final : public data::RowSink {
public:
    // `declared`: per column, a table's column with its declared type; read
    // when the columns come.
    OracleColumns(data::RowSink& to, const data::Statement& s, const engine::Rewritten& r, const std::vector<bool>& declared)
        : m_to(to), m_statement(s), m_rewritten(r), m_declared(declared)
    {
    }

    void columns(const std::vector<QString>& names, const std::vector<data::SourceType>& types) override
    {
        std::vector<QString> oracleNames = names;
        m_types = types;
        // SQLite names a qualified rowid "rowid"; Oracle says ROWID.
        for (QString& n : oracleNames)
            if (n.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) n = QStringLiteral("ROWID");
        const std::vector<engine::ResultColumn>& rewritten = m_rewritten.columns;
        if (rewritten.size() == names.size()) {
            for (size_t c = 0; c < rewritten.size(); ++c) {
                if (!rewritten[c].plainColumn) oracleNames[c] = rewritten[c].heading;
                if (c < m_declared.size() && !m_declared[c]) typeExpression(int(c), rewritten[c].type);
            }
        }
        for (const int place : m_rewritten.rowCountColumns) {
            const int c = place >= 0 ? place : int(names.size()) + place;
            if (c >= 0 && c < int(names.size())) m_countColumns.push_back(c);
        }
        m_to.columns(oracleNames, m_types);
    }

    void row(std::vector<QVariant>&& values) override
    {
        for (auto& [c, width] : m_textWidths)
            if (!values[c].isNull()) width = std::max(width, int(values[c].toString().size()));
        // A whole-result count is known after the last row: the rows wait for it.
        if (!m_countColumns.empty()) {
            m_held.push_back(std::move(values));
            return;
        }
        m_to.row(std::move(values));
    }

    void finish(const std::vector<data::SourceType>& types) override
    {
        std::vector<data::SourceType> told = types;
        for (size_t c = 0; c < told.size(); ++c)
            if (m_types[c].type != data::FieldType::Unknown) told[c] = m_types[c];
        for (const auto& [c, width] : m_textWidths) told[c] = {data::FieldType::String, 0, 0, width};
        if (!m_countColumns.empty()) {
            // COUNT's value, an integer, in every row; typed as its values type it.
            const QVariant count(qlonglong(m_held.size()));
            data::TypeFromValues countType;
            if (!m_held.empty()) countType.add(count);
            for (const int c : m_countColumns)
                if (m_types[size_t(c)].type == data::FieldType::Unknown) told[size_t(c)] = countType.type();
            for (std::vector<QVariant>& values : m_held) {
                for (const int c : m_countColumns) values[size_t(c)] = count;
                m_to.row(std::move(values));
            }
            m_held.clear();
        }
        m_to.finish(told);
    }

private:
    void typeExpression(int column, const engine::ExpressionType& e)
    {
        using engine::OracleType;
        switch (oracleTypeOf(e, m_statement)) {
        case OracleType::Date: m_types[column] = {data::FieldType::DateTime, 0, 0, 0}; break;
        case OracleType::Number: m_types[column] = {data::FieldType::Double, 38, 0, 0}; break;
        // A text is never taken for a date by its shape.
        case OracleType::Text: case OracleType::Null:
            m_types[column] = {};
            m_textWidths.emplace_back(column, 0);
            break;
        default: m_types[column] = {}; break;   // a server routine's value
        }
    }

    data::RowSink& m_to;
    const data::Statement& m_statement;
    const engine::Rewritten& m_rewritten;
    const std::vector<bool>& m_declared;
    std::vector<data::SourceType> m_types;              // as given to m_to; Unknown: told by the values
    std::vector<std::pair<int, int>> m_textWidths;      // text expressions: column, longest value so far
    std::vector<int> m_countColumns;                    // the whole-result counts the engine fills in
    std::vector<std::vector<QVariant>> m_held;          // the rows, while such a count waits for the last
};

// The server's errors leave the data layer as its errors.
template <typename F>
void asDatabaseError(F&& f)
{
    try {
        f();
    } catch (const ServerError& e) {
        throw DatabaseError(QString::fromStdString(e.what()));
    }
}

class EngineBackend final : public data::QtSqlBackend {
public:
    ~EngineBackend() override { close(); }

    void open(const QString& name, const data::ConnectionParams& params) override
    {
        const QString folder = params.value(QStringLiteral("Database"));
        const QString catalogue = QDir(folder).filePath(catalogueFileName());
        asDatabaseError([&] { checkServerFolder(folder); });
        QSqlDatabase db = addDatabase(QStringLiteral("QSQLITE"), name, QStringLiteral("The Qt driver QSQLITE is not installed"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        db.setDatabaseName(existingFileUri(catalogue));
        openDatabase(db, [&catalogue](const QSqlError& e) {
            return describeFileFailure(catalogue, e.nativeErrorCode().toInt(), driverMessage(e));
        });
        try {
            const QVariant h = db.driver()->handle();
            sqlite3* handle = h.isValid() ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
            if (!handle) throw DatabaseError(QStringLiteral("The SQLite driver gave no handle"));
            setUp(handle, folder, params);
        } catch (...) {
            close();
            throw;
        }
    }

    void close() override
    {
        // The server routines keep statements prepared; SQLite closes nothing while they live.
        m_statements.reset();   // its statements are finalized before the connection closes
        if (m_handle) releaseServerRoutines(m_handle);
        m_handle = nullptr;
        m_functions = nullptr;
        QtSqlBackend::close();
        m_session.reset();
    }

    data::sql::PlaceholderStyle placeholderStyle() const override { return data::sql::PlaceholderStyle::Positional; }

    void interrupt() override
    {
        if (m_handle) sqlite3_interrupt(m_handle);
    }

    int run(const data::Statement& s, data::RowSink* rows) override
    {
        takeRefusal(m_session.get());
        // A schema file put back since the last statement is attached again; one gone is named.
        asDatabaseError([this] {
            const ServerWork work(m_session.get());
            reattachMovedFiles(m_handle);
        });
        const engine::Rewritten r = rewritten(s.sql);
        if (r.kind == engine::Rewritten::Kind::SetRole) {
            if (rows) throw DatabaseError(QStringLiteral("SET ROLE returns no rows"));
            try {
                const ServerWork work(m_session.get());
                setRole(m_handle, *m_session, r.role, r.password);
            } catch (const ServerError& e) {
                throw DatabaseError(withoutSecret(QString::fromStdString(e.what()), r.password));
            }
            return 0;
        }
        if (!r.aliasProbe.isEmpty()) refuseAliasInConditions(m_handle, r.aliasProbe);
        // SYSDATE stays one instant while the statement runs and its rows are fetched.
        const engine::StatementClock clock(m_functions);
        const StatementRun statementRun(m_session.get());
        std::optional<OracleColumns> oracleColumns;
        if (rows) oracleColumns.emplace(*rows, s, r, m_declared);
        data::RowSink* sink = oracleColumns ? &*oracleColumns : nullptr;
        try {
            // The values in the order of the text's "?", which the rewrite may have moved.
            std::vector<QVariant> values;
            values.reserve(r.parameterOrder.size());
            for (const QString& name : r.parameterOrder) values.push_back(bindValue(paramNamed(s, name)));
            return m_statements->run(
                r.sql, values, sink, [this](sqlite3_stmt* st) { return declaredTypes(st); },
                [this](const engine::SqliteFailure& f) { throw DatabaseError(failureMessage(f)); });
        } catch (const DatabaseError& e) {
            // A constraint's or a column list's fault, as Oracle words it.
            throw DatabaseError(engine::oracleWriteMessage(e.message(), r.write));
        }
    }

    ServerSession* session() const { return m_session.get(); }

    // The statement as the engine runs it. A user's session is told what its
    // privileges refuse before it hears that the engine would not run it anyway.
    engine::Rewritten rewritten(const QString& sql) const
    {
        try {
            return engine::embeddedStatement(sql);
        } catch (const engine::UnsupportedStatement& e) {
            if (e.needsSystemPrivilege() && m_session) {
                const QString refusal = systemPrivilegeRefusal(*m_session, e.statement());
                if (!refusal.isEmpty()) throw DatabaseError(refusal);
            }
            throw;
        }
    }
    sqlite3* handle() const { return m_handle; }

protected:
    // Dates travel as text and, as on Oracle, an empty text is NULL.
    QVariant bindValue(const data::Param& p) const override
    {
        const QVariant& v = p.value();
        if (v.isNull()) return data::typedNull(p, QMetaType::fromType<QString>());
        switch (p.type()) {
        case data::FieldType::Date: return data::dateTimeToText(QDateTime(v.toDate(), QTime(0, 0)));
        case data::FieldType::DateTime: case data::FieldType::DateTimeStamp: return data::dateTimeToText(v.toDateTime());
        case data::FieldType::String: case data::FieldType::Memo:
            return v.toString().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : v;
        case data::FieldType::Boolean: return v.toBool() ? 1 : 0;
        default: return v;
        }
    }

    // The message names the server file the failure concerns.
    QString failureMessage(const engine::SqliteFailure& f) const
    {
        // A statement the session's privileges refused says which object and why.
        const QString refusal = takeRefusal(m_session.get());
        if (!refusal.isEmpty() && (f.code & 0xff) == SQLITE_AUTH)
            return refusal;
        return describeFailure(m_handle, f.code, oracleMessage(f.message.trimmed()));
    }

    // A table column has its declared type; an expression is told by its values.
    std::vector<data::SourceType> declaredTypes(sqlite3_stmt* st) const
    {
        const int columns = sqlite3_column_count(st);
        std::vector<data::SourceType> types(static_cast<size_t>(columns));
        m_declared.assign(size_t(columns), false);
        for (int c = 0; c < columns; ++c) {
            const char* declared = sqlite3_column_decltype(st, c);
            m_declared[size_t(c)] = declared != nullptr;
            types[size_t(c)] = data::sourceTypeFromDeclared(
                declared ? schema::oracleDeclaredType(declared, sqlite3_column_table_name(st, c), sqlite3_column_origin_name(st, c))
                         : QString());
        }
        return types;
    }

private:
    void setUp(sqlite3* handle, const QString& folder, const data::ConnectionParams& params)
    {
        // Each file is checked as it comes in, so a failure names the right one.
        asDatabaseError([&] {
            checkServerFile(handle, QStringLiteral("main"));
            for (const QString& s : schemaNames()) {
                const QString file = QDir(folder).filePath(s + QStringLiteral(".db"));
                try {
                    attach(handle, existingFileUri(file), s);
                } catch (const DatabaseError& e) {
                    throw DatabaseError(describeFileFailure(file, sqlite3_extended_errcode(handle), e.message()));
                }
                checkServerFile(handle, s);
            }
        });
        // Session-private scratch table and DUAL: an in-memory database per connection.
        exec(handle, QStringLiteral("ATTACH DATABASE ':memory:' AS KORVA"));
        exec(handle, schema::sessionDdl());
        asDatabaseError([&] {
            const QString user = params.value(QStringLiteral("User_Name"));
            // The role the caller will set right after, checked alongside the user.
            const std::future<void> roleChecked = checkRoleAhead(
                handle, user, params.value(QStringLiteral("Role_Name")), params.value(QStringLiteral("Role_Password")));
            m_session = std::make_unique<ServerSession>(logOn(handle, user, params.value(QStringLiteral("Password"))));
            registerServerRoutines(handle, m_session.get());
        });
        m_functions = engine::registerOracleFunctions(handle, m_session.get());
        asDatabaseError([&] { enforcePrivileges(handle, m_session.get()); });
        m_handle = handle;
        m_statements = std::make_unique<engine::DirectStatements>(handle);
    }

    sqlite3* m_handle = nullptr;
    std::unique_ptr<engine::DirectStatements> m_statements;
    mutable std::vector<bool> m_declared;   // per column of the last result: a table's column with its type
    std::unique_ptr<ServerSession> m_session;
    engine::FunctionContext* m_functions = nullptr;   // owned by the SQLite connection
};

EngineBackend* engineOf(const data::Connection& c)
{
    return dynamic_cast<EngineBackend*>(c.backend());
}

} // namespace

void registerEngine()
{
    // SQLite counts every allocation under one process-wide lock, which two
    // sessions working at once (a report reading ahead) then take turns on.
    // Possible only before SQLite's first use in the process; later, it stays.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    data::registerBackend(data::Driver::Embedded, [] { return std::make_unique<EngineBackend>(); });
}

ServerSession* serverSession(const data::Connection& c)
{
    const EngineBackend* e = engineOf(c);
    return e ? e->session() : nullptr;
}

sqlite3* sqliteHandle(const data::Connection& c)
{
    const EngineBackend* e = engineOf(c);
    return e ? e->handle() : nullptr;
}

} // namespace embedded
