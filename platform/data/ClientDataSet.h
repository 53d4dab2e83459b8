#pragma once
// In-memory dataset: every row of its provider's query fetched at open.
// Fields are looked up regardless of letter case. Cursor (first/next/eof),
// locate, edit and post of a field in memory, bookmarks. Nothing is written
// back to the database.

#include "Query.h"

#include <QObject>
#include <QVariant>
#include <optional>

namespace data {

enum ProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using ProviderFlags = int;

class ClientDataSet;

class Field {
public:
    QString fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    const FieldDef& def() const { return m_def; }
    int index() const { return m_index; }

    QVariant value() const;                 // current row's value (invalid/null when no row)
    bool isNull() const;
    QString asString() const;               // dates in the module's short date format
    double asFloat() const;
    qint32 asInteger() const;
    qint64 asLargeInt() const;
    QDateTime asDateTime() const;
    void setValue(const QVariant& v);       // only between edit() and post()

    ProviderFlags providerFlags = pfInUpdate | pfInWhere;
    bool required = false;
    QString displayLabel;                   // defaults to the field name
    int displayWidth = 0;
    bool visible = true;

private:
    friend class ClientDataSet;
    ClientDataSet* m_set = nullptr;
    FieldDef m_def;
    int m_index = 0;
};

class ClientDataSet : public QObject {
    Q_OBJECT
public:
    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // The provider: a query whose rows the dataset takes at open.
    void setQuery(Query* query);
    Query* query() const;
    QString providerName;

    void open();                            // opens the query, copies all rows, goes to the first
    void close();
    bool isActive() const;
    void refresh();                         // close + open, keeping nothing

    int recordCount() const;
    bool isEmpty() const;
    int recNo() const;                      // 0-based current row, -1 when none
    void first();
    void last();
    void next();                            // past the last row sets eof
    void prior();
    void moveTo(int row);
    bool eof() const;
    bool bof() const;

    QList<Field*> fields() const;
    Field* findField(const QString& name) const;      // any letter case
    Field& fieldByName(const QString& name) const;    // throws DatabaseError "Field 'X' not found"
    QVariant value(int row, int column) const;

    // Moves to the first row whose fields equal the values (text compared
    // regardless of case when caseInsensitive). Returns false and stays put when none.
    bool locate(const QStringList& fieldNames, const QVariantList& values, bool caseInsensitive = false);

    void edit();
    void post();
    void cancel();
    bool isEditing() const;

    using Bookmark = int;
    Bookmark bookmark() const;
    void gotoBookmark(Bookmark b);

    // Loads rows directly (tests, datasets built in code).
    void loadRows(const std::vector<FieldDef>& defs, std::vector<std::vector<QVariant>> rows);

signals:
    void afterOpen();
    void afterClose();
    void afterScroll();
    void dataChanged(int row);

private:
    friend class Field;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace data
