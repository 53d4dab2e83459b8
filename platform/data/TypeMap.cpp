/*
 * Works out field types and brings values into them. A SourceType comes from a declared column
 * type, from Qt's metatype or, through TypeFromValues, from the values themselves; applyTypeMap()
 * then turns it into the type fields report. convertValue() and convertInPlace() shape a raw value
 * to such a type. Dates kept as text pass through dateTimeToText() and dateTimeFromText(), which
 * share one format.
 */
#include "TypeMap.h"

#include <QRegularExpression>

namespace data {

// A declared NUMBER(10,2) arrives as FmtBcd with scale 2 and becomes Double. NUMBER(4) arrives as
// Bcd and becomes Int16. NUMBER(20) is FmtBcd with scale 0, matches no rule and keeps its type, as
// does a Bcd of more than eight digits.
FieldType applyTypeMap(const SourceType& s)
{
    const auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (s.type == FieldType::FmtBcd && in(s.precision, 0, 38) && in(s.scale, 1, 38)) return FieldType::Double;
    if (s.type == FieldType::Bcd && s.scale == 0) {
        if (in(s.precision, 0, 2)) return FieldType::SByte;
        if (in(s.precision, 3, 4)) return FieldType::Int16;
        if (in(s.precision, 5, 8)) return FieldType::Int32;
    }
    if (s.type == FieldType::DateTime) return FieldType::DateTimeStamp;
    return s.type;
}

SourceType sourceTypeFromDeclared(const QString& declared)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(-?\d+)\s*)?\))?\s*$)"));
    SourceType s;
    const auto m = re.match(declared);
    // Text of another shape gives a default SourceType, and so does a base name that none of the
    // tests below knows.
    if (!m.hasMatch()) return s;
    const QString base = m.captured(1).toUpper();
    const bool hasP = !m.captured(2).isEmpty();
    const int p = m.captured(2).toInt();
    // A missing scale reads as 0, because toInt() on empty text gives 0. Precision needs `hasP` to
    // tell a bare NUMBER from one with digits.
    const int sc = m.captured(3).toInt();
    if (base == u"NUMBER" || base == u"NUMERIC" || base == u"DECIMAL") {
        if (!hasP) return {FieldType::Double, 38, 0, 0};          // unconstrained NUMBER: the default policy
        if (sc > 0) return {FieldType::FmtBcd, p, sc, 0};
        // Up to eight digits stay Bcd so that applyTypeMap() can pick the narrower integer.
        // Eighteen digits are the most sent to Int64, which holds any number of that length.
        if (p <= 8) return {FieldType::Bcd, p, 0, 0};
        if (p <= 10) return {FieldType::Int32, p, 0, 0};
        if (p <= 18) return {FieldType::Int64, p, 0, 0};
        return {FieldType::FmtBcd, p, 0, 0};
    }
    if (base == u"INTEGER" || base == u"INT") return {FieldType::Int64, 19, 0, 0};
    if (base == u"SMALLINT") return {FieldType::Int16, 5, 0, 0};
    if (base == u"FLOAT" || base == u"REAL" || base == u"DOUBLE" || base == u"DOUBLE PRECISION"
        || base == u"BINARY_DOUBLE" || base == u"BINARY_FLOAT")
        return {FieldType::Double, 0, 0, 0};
    if (base.startsWith(u"VARCHAR") || base.startsWith(u"NVARCHAR") || base == u"CHAR" || base == u"NCHAR"
        || base == u"TEXT" || base == u"CHARACTER")
        return {FieldType::String, 0, 0, hasP ? p : 0};
    if (base == u"DATE" || base.startsWith(u"TIMESTAMP") || base == u"DATETIME") return {FieldType::DateTime, 0, 0, 0};
    if (base == u"BLOB" || base == u"RAW" || base == u"LONG RAW") return {FieldType::Blob, 0, 0, 0};
    if (base == u"CLOB" || base == u"NCLOB" || base == u"LONG") return {FieldType::Memo, 0, 0, 0};
    if (base == u"BOOLEAN") return {FieldType::Boolean, 0, 0, 0};
    return s;
}

void TypeFromValues::add(const QVariant& v)
{
    // A null says nothing about the column. The other values only clear flags or widen the text,
    // so their order does not matter.
    if (v.isNull()) return;
    m_any = true;
    switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Double:
        m_allDates = false;
        break;
    case QMetaType::QByteArray:
        m_anyBlob = true;
        m_allNumbers = m_allDates = false;
        break;
    default: {
        const QString s = v.toString();
        m_allNumbers = false;
        m_width = std::max(m_width, int(s.size()));
        // Once one text is no date, the parsing is skipped for the rest.
        if (m_allDates && !dateTimeFromText(s).isValid()) m_allDates = false;
    }
    }
}

SourceType TypeFromValues::type() const
{
    // Tested first, since without a value the flags prove nothing. One blob then outweighs
    // whatever else the column holds.
    if (!m_any) return {FieldType::String, 0, 0, 0};
    if (m_anyBlob) return {FieldType::Blob, 0, 0, 0};
    // Oracle reports a computed number as NUMBER, which the default policy reads as double.
    if (m_allNumbers) return {FieldType::Double, 38, 0, 0};
    if (m_allDates) return {FieldType::DateTime, 0, 0, 0};
    return {FieldType::String, 0, 0, m_width};
}

SourceType sourceTypeFromQt(QMetaType type, int length, int precision)
{
    switch (type.id()) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar:
        return {FieldType::Int32, length, 0, 0};
    // An unsigned 32-bit value can exceed a signed int, so it goes with the 64-bit types.
    case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return {FieldType::Int64, length, 0, 0};
    case QMetaType::Double: case QMetaType::Float:
        // `precision` here counts the decimals and so fills the scale. Length 10 with 2 decimals
        // becomes FmtBcd and later Double; length 5 with 0 becomes Bcd and later Int32. A negative
        // precision ends as plain Double.
        if (precision > 0) return {FieldType::FmtBcd, length, precision, 0};
        if (length > 0 && precision == 0) return {FieldType::Bcd, length, 0, 0};
        return {FieldType::Double, 0, 0, 0};
    case QMetaType::QDateTime: case QMetaType::QDate:
        return {FieldType::DateTime, 0, 0, 0};
    case QMetaType::QByteArray:
        return {FieldType::Blob, 0, 0, 0};
    case QMetaType::Bool:
        return {FieldType::Boolean, 0, 0, 0};
    default:
        return {FieldType::String, 0, 0, std::max(length, 0)};
    }
}

QString dateTimeToText(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime dateTimeFromText(const QString& text)
{
    // The length and separators are checked before the costlier parse. A text such as "2024-02-30"
    // has the right shape but still yields an invalid QDateTime, as any other shape does.
    if (text.size() == 19 && text[4] == u'-' && text[10] == u' ')
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-')
        return QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return {};
}

QVariant convertValue(const QVariant& raw, FieldType type)
{
    // A null keeps the column's type, so typeId() on it answers as for a filled value. Blob,
    // Boolean and Unknown nulls pass through as they came.
    if (raw.isNull()) {
        switch (type) {
        case FieldType::Date: case FieldType::DateTime: case FieldType::DateTimeStamp:
            return QVariant(QMetaType::fromType<QDateTime>());
        case FieldType::String: case FieldType::Memo:
            return QVariant(QMetaType::fromType<QString>());
        case FieldType::Double: case FieldType::Currency: case FieldType::Bcd: case FieldType::FmtBcd:
            return QVariant(QMetaType::fromType<double>());
        case FieldType::SByte: case FieldType::Int16: case FieldType::Int32:
            return QVariant(QMetaType::fromType<int>());
        case FieldType::Int64:
            return QVariant(QMetaType::fromType<qlonglong>());
        default:
            return raw;
        }
    }
    switch (type) {
    case FieldType::Date: case FieldType::DateTime: case FieldType::DateTimeStamp:
        if (raw.typeId() == QMetaType::QDateTime) return raw;
        if (raw.typeId() == QMetaType::QDate) return QDateTime(raw.toDate(), QTime(0, 0));
        return dateTimeFromText(raw.toString());
    case FieldType::String: case FieldType::Memo:
        return raw.toString();
    case FieldType::Double: case FieldType::Currency: case FieldType::Bcd: case FieldType::FmtBcd:
        return raw.toDouble();
    case FieldType::SByte: case FieldType::Int16: case FieldType::Int32: {
        // Fractions are rounded, so 2.7 becomes 3. A value of 3000000000 lies beyond int's
        // 2147483647 and is returned as a qlonglong, even though the field type says Int32.
        const qlonglong v = qRound64(raw.toDouble());
        // A value wider than the declared type stays whole rather than wrapping.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return v;
        return int(v);
    }
    case FieldType::Int64:
        // A 64-bit integer must not pass through double, which is exact only up to 2^53:
        // 9007199254740993 would come back as 9007199254740992.
        return raw.typeId() == QMetaType::LongLong ? raw : QVariant(qRound64(raw.toDouble()));
    case FieldType::Boolean:
        return raw.toBool();
    case FieldType::Blob:
        return raw.toByteArray();
    default:
        return raw;
    }
}

// Leaves a value alone when it already has the type convertValue() would give it, which saves the
// conversion and the copy. The two switches have to agree on those types. Nulls always go through,
// to get their typed form.
void convertInPlace(QVariant& value, FieldType type)
{
    if (!value.isNull()) {
        const int id = value.typeId();
        switch (type) {
        case FieldType::String: case FieldType::Memo:
            if (id == QMetaType::QString) return;
            break;
        case FieldType::Double: case FieldType::Currency: case FieldType::Bcd: case FieldType::FmtBcd:
            if (id == QMetaType::Double) return;
            break;
        case FieldType::SByte: case FieldType::Int16: case FieldType::Int32:
            if (id == QMetaType::Int) return;
            break;
        case FieldType::Int64:
            if (id == QMetaType::LongLong) return;
            break;
        case FieldType::Date: case FieldType::DateTime: case FieldType::DateTimeStamp:
            if (id == QMetaType::QDateTime) return;
            break;
        default:
            break;
        }
    }
    value = convertValue(value, type);
}

} // namespace data
