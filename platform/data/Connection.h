#pragma once
// The module's database connection: named parameters, opening on demand,
// an after-connect event, automatic commit. The driver comes from the module
// settings: the embedded engine (default), Qt's QOCI, or QODBC; each is a
// backend (Backend.h) the connection opens and the queries run on.

#include "Backend.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace data {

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
    // From another thread: the statement this session runs now stops soon
    // with an error (where the driver can). The caller keeps the session
    // from closing meanwhile.
    void interrupt();

    // Run before every connect / after every successful connect.
    std::function<void(Connection&)> beforeConnect;
    std::function<void(Connection&)> afterConnect;

    // Opens another session like this one (driver, parameters, connect
    // events) and returns it open. It holds copies, so it may run on another
    // thread, which then alone uses and closes the session.
    std::function<std::unique_ptr<Connection>()> sessionLikeThis() const;

    QString connectionName() const;                     // unique per connection object
    Backend* backend() const;                           // the open session's backend; nullptr when closed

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

} // namespace data
