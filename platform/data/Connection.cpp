#include "Connection.h"

#include "DatabaseError.h"
#include "OracleFunctions.h"
#include "../../embedded/ServerChecks.h"
#include "../../embedded/ServerContract.h"

#include <sqlite3.h>

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <utility>
#include <vector>

namespace data {

namespace {

QString driverMessage(const QSqlError& e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.driverText().trimmed() : db;
}

// URI with mode=rw: SQLite refuses to create a file that is not there.
QString existingFileUri(const QString& path)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    return url.toString(QUrl::FullyEncoded);
}

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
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

QAtomicInt connectionCounter;

} // namespace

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
    if (!database.isEmpty()) parts << QStringLiteral("Database=") + odbcValue(database);
    if (!user.isEmpty()) parts << QStringLiteral("UID=") + odbcValue(user);
    if (!password.isEmpty()) parts << QStringLiteral("PWD=") + odbcValue(password);
    return parts.join(u';');
}

struct Connection::Private {
    QString name;
    QString qtName;
    std::vector<std::pair<QString, QString>> params;
    Driver driver = Driver::Embedded;
    bool open = false;
    sqlite3* handle = nullptr;
    std::unique_ptr<embedded::ServerSession> session;

    int indexOf(const QString& key) const
    {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].first.compare(key, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }
    QString value(const QString& key) const
    {
        const int i = indexOf(key);
        return i < 0 ? QString() : params[i].second;
    }
};

Connection::Connection(const QString& name, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->name = name;
    d->qtName = QStringLiteral("%1#%2").arg(name).arg(connectionCounter.fetchAndAddRelaxed(1) + 1);
}

Connection::~Connection()
{
    close();
}

void Connection::setParam(const QString& name, const QString& value)
{
    const int i = d->indexOf(name);
    if (i >= 0 && d->params[i].second == value) return;
    close();
    if (i >= 0) d->params[i].second = value;
    else d->params.emplace_back(name, value);
}

void Connection::removeParam(const QString& name)
{
    const int i = d->indexOf(name);
    if (i < 0) return;
    close();
    d->params.erase(d->params.begin() + i);
}

QString Connection::param(const QString& name) const { return d->value(name); }
bool Connection::hasParam(const QString& name) const { return d->indexOf(name) >= 0; }

QStringList Connection::paramList() const
{
    QStringList out;
    for (const auto& [k, v] : d->params) out << k + u'=' + v;
    return out;
}

void Connection::setParamList(const QStringList& lines)
{
    close();
    d->params.clear();
    for (const QString& line : lines) {
        const int eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const int i = d->indexOf(key);
        if (i >= 0) d->params[i].second = line.mid(eq + 1);
        else d->params.emplace_back(key, line.mid(eq + 1));
    }
}

Driver Connection::driver() const { return d->driver; }

void Connection::setDriver(Driver driver)
{
    if (driver == d->driver) return;
    close();
    d->driver = driver;
}

Driver Connection::driverFromName(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty() || n == u"EMBEDDED" || n == u"QSQLITE") return Driver::Embedded;
    if (n == u"ORACLE" || n == u"ORA" || n == u"QOCI") return Driver::Oracle;
    if (n == u"ODBC" || n == u"QODBC") return Driver::Odbc;
    throw DatabaseError(QStringLiteral("Unknown database driver '%1' (use Embedded, QOCI or QODBC)").arg(name));
}

bool Connection::isOpen() const { return d->open; }

void Connection::open()
{
    if (d->open) return;
    if (beforeConnect) beforeConnect(*this);
    try {
        QSqlDatabase db;
        switch (d->driver) {
        case Driver::Embedded: {
            const QString folder = param(QStringLiteral("Database"));
            const QString catalogue = QDir(folder).filePath(embedded::catalogueFileName());
            try {
                embedded::checkServerFolder(folder);
            } catch (const embedded::ServerError& e) {
                throw DatabaseError(QString::fromStdString(e.what()));
            }
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->qtName);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
            db.setDatabaseName(existingFileUri(catalogue));
            if (!db.open())
                throw DatabaseError(embedded::describeFileFailure(catalogue, db.lastError().nativeErrorCode().toInt(),
                                                                  driverMessage(db.lastError())));
            const QVariant h = db.driver()->handle();
            sqlite3* handle = h.isValid() ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
            if (!handle) throw DatabaseError(QStringLiteral("The SQLite driver gave no handle"));
            // Each file is checked as it comes in, so a failure names the right one.
            try {
                embedded::checkServerFile(handle, QStringLiteral("main"));
                for (const QString& s : embedded::schemaNames()) {
                    const QString file = QDir(folder).filePath(s + QStringLiteral(".db"));
                    try {
                        attach(handle, existingFileUri(file), s);
                    } catch (const DatabaseError& e) {
                        throw DatabaseError(embedded::describeFileFailure(file, sqlite3_extended_errcode(handle), e.message()));
                    }
                    embedded::checkServerFile(handle, s);
                }
            } catch (const embedded::ServerError& e) {
                throw DatabaseError(QString::fromStdString(e.what()));
            }
            // Session-private scratch table: an in-memory database per connection.
            exec(handle, "ATTACH DATABASE ':memory:' AS KORVA");
            exec(handle, "CREATE TABLE KORVA.CLAUSULA_IN (CHAVE NUMBER(10), NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000));"
                         "CREATE INDEX KORVA.CLAUSULA_IN_CHAVE ON CLAUSULA_IN (CHAVE);"
                         "CREATE TABLE KORVA.DUAL (DUMMY VARCHAR2(1));"
                         "INSERT INTO KORVA.DUAL VALUES ('X');");
            try {
                d->session = std::make_unique<embedded::ServerSession>(
                    embedded::logOn(handle, param(QStringLiteral("User_Name")), param(QStringLiteral("Password"))));
                embedded::registerServerRoutines(handle, d->session.get());
            } catch (const embedded::ServerError& e) {
                throw DatabaseError(QString::fromStdString(e.what()));
            }
            sql::registerOracleFunctions(handle, d->session.get());
            d->handle = handle;
            break;
        }
        case Driver::Oracle:
            if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
                throw DatabaseError(QStringLiteral("The Qt driver QOCI is not installed; connect through QODBC with Oracle's ODBC driver"));
            db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), d->qtName);
            db.setDatabaseName(param(QStringLiteral("Database")));
            db.setUserName(param(QStringLiteral("User_Name")));
            db.setPassword(param(QStringLiteral("Password")));
            if (!db.open()) throw DatabaseError(driverMessage(db.lastError()));
            break;
        case Driver::Odbc: {
            if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
                throw DatabaseError(QStringLiteral("The Qt driver QODBC is not installed"));
            db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), d->qtName);
            const QString odbcDriver = param(QStringLiteral("ODBC_DRIVER"));
            if (!odbcDriver.isEmpty()) {
                db.setDatabaseName(odbcConnectionString(odbcDriver, param(QStringLiteral("Database")),
                                                        param(QStringLiteral("User_Name")), param(QStringLiteral("Password"))));
            } else {
                // A DSN: Qt writes "DSN=" before the name and appends UID and PWD as given.
                db.setDatabaseName(odbcValue(param(QStringLiteral("Database"))));
                db.setUserName(odbcValue(param(QStringLiteral("User_Name"))));
                db.setPassword(odbcValue(param(QStringLiteral("Password"))));
            }
            if (!db.open()) throw DatabaseError(driverMessage(db.lastError()));
            break;
        }
        }
    } catch (...) {
        d->session.reset();
        d->handle = nullptr;
        if (QSqlDatabase::contains(d->qtName)) {
            { QSqlDatabase db = QSqlDatabase::database(d->qtName, false); db.close(); }
            QSqlDatabase::removeDatabase(d->qtName);
        }
        throw;
    }
    d->open = true;
    emit opened();
    // An error here leaves the session open, as it would be on a server.
    if (afterConnect) afterConnect(*this);
}

void Connection::close()
{
    if (!d->open && !QSqlDatabase::contains(d->qtName)) return;
    const bool wasOpen = d->open;
    // The server routines keep statements prepared; SQLite closes nothing while they live.
    if (d->handle) embedded::releaseServerRoutines(d->handle);
    d->open = false;
    d->handle = nullptr;
    if (QSqlDatabase::contains(d->qtName)) {
        { QSqlDatabase db = QSqlDatabase::database(d->qtName, false); db.close(); }
        QSqlDatabase::removeDatabase(d->qtName);
    }
    d->session.reset();
    if (wasOpen) emit closed();
}

void Connection::ensureOpen()
{
    if (!d->open) {
        open();
    } else if (d->handle) {
        try {
            embedded::reattachMovedFiles(d->handle);
        } catch (const embedded::ServerError& e) {
            throw DatabaseError(QString::fromStdString(e.what()));
        }
    }
}

QString Connection::connectionName() const { return d->qtName; }

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(d->qtName, false);
}

sqlite3* Connection::sqliteHandle() const { return d->handle; }
embedded::ServerSession* Connection::serverSession() const { return d->session.get(); }

} // namespace data
