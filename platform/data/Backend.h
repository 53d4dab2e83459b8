#pragma once
// What the data layer asks of a database, the way QtSql's QSqlDriver stands
// between QSqlDatabase and each database's plugin: open a session with the
// connection's parameters, prepare and run one statement with its parameters
// bound, write placeholders in the database's style, and say what type each
// column has. Connection and Query hold nothing specific to one database.
// QOCI and QODBC are small backends (QtSqlBackend.h); the embedded engine is
// one that lives with the embedded server and registers itself.

#include "Placeholders.h"
#include "TypeMap.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace data {

class Param;

enum class Driver { Embedded, Oracle, Odbc };

// A connection's parameters by name, names matched regardless of case, kept
// in insertion order.
class ConnectionParams {
public:
    QString value(const QString& name) const;        // empty when absent
    int indexOf(const QString& name) const;          // -1 when absent
    // True when it changed anything.
    bool set(const QString& name, const QString& value);
    bool remove(const QString& name);
    void clear() { m_entries.clear(); }
    const std::vector<std::pair<QString, QString>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

// One statement to run, every parameter bound.
struct Statement {
    const QString& sql;                 // as the caller wrote it (Oracle SQL)
    const sql::ParameterScan& scan;     // its parameters, found once per text
    const std::vector<Param>& params;   // their values
};

// Takes a result's rows one at a time, as the backend fetches them (Qt's
// drivers read a forward-only result so): no one holds all the rows but the
// sink. Calls come in order: columns, row for each row, finish. A failure
// while fetching ends the calls with the backend's throw, without finish.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Before the first row: the columns as the server names them, and their
    // types before the connection's type map rules. Unknown: told by the
    // values, known at finish.
    virtual void columns(const std::vector<QString>& names, const std::vector<SourceType>& types) = 0;
    virtual void row(std::vector<QVariant>&& values) = 0;
    // After the last row: every column's type, none Unknown; a type given
    // to columns() is given again.
    virtual void finish(const std::vector<SourceType>& types) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Opens a session. `connectionName` is unique to the Connection. Throws
    // DatabaseError with the database's message and leaves nothing open.
    virtual void open(const QString& connectionName, const ConnectionParams& params) = 0;
    virtual void close() = 0;   // nothing to do when not open

    // How the statement's ":name" placeholders reach the database.
    virtual sql::PlaceholderStyle placeholderStyle() const = 0;

    // Prepares and runs one statement on the open session, handing its rows
    // to `rows` (none fetched when null). Returns the rows it changed, -1
    // when the database does not say. Throws DatabaseError; a message never
    // holds a password the statement carries.
    virtual int run(const Statement& statement, RowSink* rows) = 0;

    // Called from another thread: the statement running now stops soon, with
    // an error. Nothing happens where the database offers no such call.
    virtual void interrupt() {}
};

using BackendFactory = std::function<std::unique_ptr<Backend>()>;

// The backend each driver stands for. QOCI and QODBC are there from the
// start; the embedded engine adds itself (embedded::registerEngine()).
void registerBackend(Driver driver, BackendFactory factory);
// Throws DatabaseError when no backend is registered for the driver.
std::unique_ptr<Backend> createBackend(Driver driver);

} // namespace data
