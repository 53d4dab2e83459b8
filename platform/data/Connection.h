#pragma once
// The module's database connection: named parameters, opening on demand,
// an after-connect event, automatic commit. The driver comes from the module
// settings: the embedded engine (default), Qt's QOCI, or QODBC.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlDatabase;
struct sqlite3;

namespace embedded { struct ServerSession; }

namespace data {

enum class Driver { Embedded, Oracle, Odbc };

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(const QString& name, QObject* parent = nullptr);
    ~Connection() override;

    // Parameters by name, names matched regardless of case ("Database",
    // "User_Name", "Password", "DEFAULT COMPANY", ...). Changing any
    // parameter of an open connection closes it first.
    void setParam(const QString& name, const QString& value);
    void removeParam(const QString& name);
    QString param(const QString& name) const;           // empty when absent
    bool hasParam(const QString& name) const;
    QStringList paramList() const;                      // "NAME=VALUE" lines, in insertion order
    void setParamList(const QStringList& nameValueLines); // replaces all parameters

    Driver driver() const;
    void setDriver(Driver driver);                      // closes when it changes

    bool isOpen() const;
    // Opens with the current parameters, then runs beforeConnect/afterConnect.
    // Throws DatabaseError with the driver's message; stays closed on failure
    // (an error of the after-connect step leaves it open, as a server would).
    void open();
    void close();
    void ensureOpen();                                  // open on demand

    // Run before every connect / after every successful connect.
    std::function<void(Connection&)> beforeConnect;
    std::function<void(Connection&)> afterConnect;

    QString connectionName() const;                     // QSqlDatabase connection name
    QSqlDatabase database() const;

    // Embedded engine only (nullptr otherwise).
    sqlite3* sqliteHandle() const;
    embedded::ServerSession* serverSession() const;

    // "Embedded"/"QSQLITE", "Oracle"/"Ora"/"QOCI", "Odbc"/"QODBC", any case; empty is Embedded.
    // Throws DatabaseError on any other name.
    static Driver driverFromName(const QString& name);

signals:
    void opened();
    void closed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// An ODBC connection string "DRIVER=...;Database=...;UID=...;PWD=...". A value
// holding ';', '{' or '}' goes in braces, so no value can add an attribute.
QString odbcConnectionString(const QString& driverName, const QString& database,
                             const QString& user, const QString& password);
QString odbcValue(const QString& value);

} // namespace data
