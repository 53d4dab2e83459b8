#include "OracleValues.h"

#include "OracleFunctions.h"

#include "platform/data/TypeMap.h"

#include <cmath>

namespace embedded::engine::value {

QString text(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return oracleNumberText(sqlite3_value_double(v));
    case SQLITE_NULL: return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

std::optional<QDateTime> date(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
    const int n = sqlite3_value_bytes(v);
    if (n != 19 && n != 10) return std::nullopt;   // cheap refusal before parsing
    const QDateTime dt = data::dateTimeFromText(text(v));
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

std::optional<double> numberFromText(const QString& s)
{
    // Oracle reads digits, one point, a sign and an exponent, with blanks around;
    // QString::toDouble would also take "inf" and "nan".
    const QString t = s.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E')) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

std::optional<Number> number(sqlite3_value* v)
{
    Number n;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: n.whole = true; n.i = sqlite3_value_int64(v); return n;
    case SQLITE_FLOAT: n.d = sqlite3_value_double(v); return n;
    default: {
        const auto d = numberFromText(text(v));
        if (!d) return std::nullopt;
        if (*d == std::trunc(*d) && std::fabs(*d) < 9.0e15) { n.whole = true; n.i = qint64(*d); }
        else n.d = *d;
        return n;
    }
    }
}

void resultNumber(sqlite3_context* ctx, const Number& n)
{
    if (n.whole) sqlite3_result_int64(ctx, n.i);
    else sqlite3_result_double(ctx, n.d);
}

void resultDouble(sqlite3_context* ctx, double d)
{
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15) sqlite3_result_int64(ctx, qint64(d));
    else sqlite3_result_double(ctx, d);
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    if (s.isEmpty()) { sqlite3_result_null(ctx); return; }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultDate(sqlite3_context* ctx, const QDateTime& dt)
{
    // Oracle's DATE runs from year -4712 to 9999; the engine's text from year 1.
    if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999) {
        sqlite3_result_error(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0", -1);
        return;
    }
    resultText(ctx, data::dateTimeToText(dt));
}

qint64 secondsOf(const QDateTime& dt)
{
    return dt.date().toJulianDay() * 86400 + dt.time().msecsSinceStartOfDay() / 1000;
}

QDateTime dateOfSeconds(qint64 s)
{
    const qint64 day = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int((s - day * 86400) * 1000)));
}

} // namespace embedded::engine::value
