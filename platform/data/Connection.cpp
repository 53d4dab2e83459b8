/*
 * Holds a session's parameters and driver and owns the backend while it is open, so a non-null
 * backend is the whole open or closed state. A setter that changes something closes the session
 * first, and ensureOpen() later opens it again with the new values. open() hands the backend the
 * Qt connection name and the parameters, with the connect events around it. sessionLikeThis()
 * packs copies of the same settings into a function that builds and opens a second connection.
 */
#include "Connection.h"

#include "DatabaseError.h"

#include <QAtomicInt>

namespace data {

namespace {
QAtomicInt connectionCounter;
}

struct Connection::Private {
    QString name;
    QString qtName;
    ConnectionParams params;
    Driver driver = Driver::Embedded;
    std::unique_ptr<Backend> backend;   // set while open
};

Connection::Connection(const QString& name, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->name = name;
    // The counter is shared by the whole process, so two connections of the same name still differ
    // in Qt: the first one named "main" may be "main#1" and the next "main#2".
    d->qtName = QStringLiteral("%1#%2").arg(name).arg(connectionCounter.fetchAndAddRelaxed(1) + 1);
}

Connection::~Connection()
{
    close();
}

void Connection::setParam(const QString& name, const QString& value)
{
    if (d->params.indexOf(name) >= 0 && d->params.value(name) == value) return;
    close();
    d->params.set(name, value);
}

void Connection::removeParam(const QString& name)
{
    if (d->params.indexOf(name) < 0) return;
    close();
    d->params.remove(name);
}

QString Connection::param(const QString& name) const { return d->params.value(name); }
bool Connection::hasParam(const QString& name) const { return d->params.indexOf(name) >= 0; }

QStringList Connection::paramList() const
{
    QStringList out;
    for (const auto& [k, v] : d->params.entries()) out << k + u'=' + v;
    return out;
}

void Connection::setParamList(const QStringList& lines)
{
    close();
    d->params.clear();
    for (const QString& line : lines) {
        const int eq = line.indexOf(u'=');
        // Skips a line with no '=' or with nothing before it. Only the first '=' splits, so
        // "A=b=c" sets A to "b=c"; the name is trimmed, the value is kept as written.
        if (eq <= 0) continue;
        d->params.set(line.left(eq).trimmed(), line.mid(eq + 1));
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

bool Connection::isOpen() const { return d->backend != nullptr; }

void Connection::open()
{
    if (d->backend) return;
    if (beforeConnect) beforeConnect(*this);
    // Kept in a local until its open() succeeds: if that throws, d->backend stays null and
    // isOpen() stays false.
    std::unique_ptr<Backend> backend = createBackend(d->driver);
    backend->open(d->qtName, d->params);
    d->backend = std::move(backend);
    emit opened();
    // An error here leaves the session open, as it would be on a server.
    if (afterConnect) afterConnect(*this);
}

void Connection::close()
{
    if (!d->backend) return;
    // Closed before the backend goes, so that a slot of closed() sees a closed connection.
    std::unique_ptr<Backend> backend = std::move(d->backend);
    backend->close();
    backend.reset();
    emit closed();
}

void Connection::ensureOpen()
{
    if (!d->backend) open();
}

std::function<std::unique_ptr<Connection>()> Connection::sessionLikeThis() const
{
    // Captures values and not this, so the function may outlive this connection, and later changes
    // here do not reach it.
    return [name = d->name, driver = d->driver, params = paramList(), before = beforeConnect, after = afterConnect] {
        auto c = std::make_unique<Connection>(name);
        c->setDriver(driver);
        c->setParamList(params);
        c->beforeConnect = before;
        c->afterConnect = after;
        c->open();
        return c;
    };
}

void Connection::interrupt()
{
    if (d->backend)
        d->backend->interrupt();
}

QString Connection::connectionName() const { return d->qtName; }
Backend* Connection::backend() const { return d->backend.get(); }

} // namespace data
