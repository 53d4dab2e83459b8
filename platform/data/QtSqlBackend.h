#pragma once
// Backends on a Qt SQL driver: one QSqlDatabase per session, statements run
// through QSqlQuery. The base runs a statement; a backend says how its text,
// values, failures and column types differ.

#include "Backend.h"

#include <QSqlDatabase>

#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;
class QSqlRecord;

namespace data {

class QtSqlBackend : public Backend {
public:
    QtSqlBackend();
    ~QtSqlBackend() override;
    void close() override;
    // The statement with its placeholders normalised; a SET ROLE password
    // never appears in a message.
    int run(const Statement& statement, RowSink* rows) override;

    QSqlDatabase database() const;

    // The database's own message, else the driver's.
    static QString driverMessage(const QSqlError& error);
    // The message with a password it may repeat masked.
    static QString withoutSecret(QString message, const QString& secret);

protected:
    // Adds the session's QSqlDatabase on the Qt driver `qtDriver`; throws
    // DatabaseError with `missing` when the driver's plugin is not installed.
    QSqlDatabase addDatabase(const QString& qtDriver, const QString& connectionName, const QString& missing);
    // Opens it, or throws DatabaseError with message(error) and removes it.
    void openDatabase(QSqlDatabase& db, const std::function<QString(const QSqlError&)>& message);

    // Runs `text` (the statement in this database's dialect, placeholders in
    // placeholderStyle()) with the statement's values, as run() does.
    int runText(const Statement& statement, const QString& text, const QString& secret, RowSink* rows);

    // The statement's parameter of that name (any case); throws DatabaseError when it has none.
    static const Param& paramNamed(const Statement& statement, const QString& name);
    // A parameter's value as the driver takes it (dates as QDateTime).
    virtual QVariant bindValue(const Param& param) const;
    // A failure told to the user.
    virtual QString failureMessage(const QSqlError& error) const;
    // What the driver reports for each column, before the rows are read.
    // Unknown: told by the values afterwards.
    virtual std::vector<SourceType> columnTypes(const QSqlQuery& query, const QSqlRecord& record) const;

private:
    QString m_connectionName;
    // Statements prepared once and run again with other values (the chamber
    // statements run once per chamber), the most recently used last.
    struct Prepared;
    std::vector<std::unique_ptr<Prepared>> m_prepared;
    Prepared& prepared(const QString& text, const QString& secret);
    void forget(const Prepared* entry);
};

// Qt's QOCI driver: "Database" is the connect identifier; names bound once each.
std::unique_ptr<Backend> makeOciBackend();
// Qt's QODBC driver: a DSN, or a driver named by ODBC_DRIVER; "?" placeholders.
std::unique_ptr<Backend> makeOdbcBackend();

// An ODBC connection string "DRIVER=...;Database=...;UID=...;PWD=...". A value
// holding ';', '{' or '}' goes in braces, so no value can add an attribute.
QString odbcConnectionString(const QString& driverName, const QString& database,
                             const QString& user, const QString& password);
QString odbcValue(const QString& value);

// A NULL of the parameter's type; dates as `dateType`.
QVariant typedNull(const Param& param, QMetaType dateType);

} // namespace data
