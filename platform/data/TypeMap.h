#pragma once
// The connection's type map: what a driver reports for a column, then the
// map rules every query inherits (decimal with scale -> double; small whole
// decimals -> 8/16/32-bit integers; date-time -> time stamp).

#include "Query.h"

#include <QMetaType>
#include <QVariant>
#include <vector>

namespace data {

struct SourceType {
    FieldType type = FieldType::Unknown;
    int precision = 0;
    int scale = 0;
    int size = 0;
};

// The map rules, tried in order; a column no rule matches keeps its type.
FieldType applyTypeMap(const SourceType& source);

// What the embedded engine reports for a declared column type
// ("NUMBER(10,0)", "VARCHAR2(60)", "DATE"...). Empty: not a plain column.
SourceType sourceTypeFromDeclared(const QString& declared);

// The type of a column without a declared type (an expression), read from
// its values one at a time as they are fetched.
class TypeFromValues {
public:
    void add(const QVariant& value);
    SourceType type() const;

private:
    bool m_any = false, m_allNumbers = true, m_allDates = true, m_anyBlob = false;
    int m_width = 0;   // the longest text
};

// What Qt reports for a column of another driver.
SourceType sourceTypeFromQt(QMetaType type, int length, int precision);

// A value as the field type holds it. Dates travel as text "YYYY-MM-DD HH:MM:SS".
QVariant convertValue(const QVariant& raw, FieldType type);
// The same in place; a value the driver already gave in the field's type
// (most texts and numbers) is left as it is.
void convertInPlace(QVariant& value, FieldType type);

// The engine's canonical date text and back.
QString dateTimeToText(const QDateTime& dt);
QDateTime dateTimeFromText(const QString& text);   // invalid when not a date text

} // namespace data
