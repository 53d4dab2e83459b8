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
    bool fetch = false;                 // rows wanted
};

struct StatementResult {
    std::vector<QString> names;                 // as the server names the columns
    std::vector<SourceType> types;              // before the connection's type map rules
    std::vector<std::vector<QVariant>> rows;
    int rowsAffected = -1;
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

    // Prepares and runs one statement on the open session. Throws DatabaseError;
    // a message never holds a password the statement carries.
    virtual StatementResult run(const Statement& statement) = 0;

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
