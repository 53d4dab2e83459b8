#pragma once
// A statement with ":name" parameters found in its text (skipping string
// literals, quoted identifiers and comments) and bound by name regardless of
// letter case, with typed values. Runs on a Connection, opening it on demand.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace data {

class Connection;

enum class FieldType { Unknown, String, SByte, Int16, Int32, Int64, Double, Currency, Bcd, FmtBcd, Date, DateTime, DateTimeStamp, Blob, Memo, Boolean };

// One named parameter. The type follows the value set through the typed setters.
class Param {
public:
    QString name() const { return m_name; }
    FieldType type() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isBound() const { return m_bound; }

    void setAsFloat(double v);
    void setAsInteger(qint32 v);
    void setAsLargeInt(qint64 v);
    void setAsCurrency(double v);                       // four decimals, fixed point
    void setAsString(const QString& v);
    void setAsDateTime(const QDateTime& v);
    void setAsDate(const QDate& v);
    void setNull(FieldType type = FieldType::Unknown);
    void setValue(const QVariant& v);                   // type from the variant

private:
    friend class Query;
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    bool m_bound = false;
};

struct FieldDef {
    QString name;          // as the server names it (upper case for unquoted identifiers)
    FieldType type = FieldType::Unknown;   // after the connection's type map rules
    int size = 0;          // text width where known
    int precision = 0;
    int scale = 0;
};

class Query {
public:
    explicit Query(Connection* connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection* connection() const;
    void setSql(const QString& sql);                    // closes; re-parses the parameters
    QString sql() const;

    std::vector<Param>& params();
    Param& paramByName(const QString& name);            // any letter case; throws DatabaseError if absent
    Param* findParam(const QString& name);

    // Executes a statement that returns no rows. Throws DatabaseError.
    void execSql();
    // Runs a select and fetches every row. Throws DatabaseError;
    // an unbound parameter is an error, never a silent NULL.
    void open();
    void close();
    bool isActive() const;

    const std::vector<FieldDef>& fieldDefs() const;
    const std::vector<std::vector<QVariant>>& rows() const;   // all rows, typed per fieldDefs
    // The rows handed over, not copied; the query keeps none after.
    std::vector<std::vector<QVariant>> takeRows();
    int rowsAffected() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace data
