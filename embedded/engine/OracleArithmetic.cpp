// Oracle's arithmetic on numbers and dates: date ± days (fractions are
// hours), date − date in days, division by zero as an error, decimal ROUND
// and TRUNC, and the month functions.
#include "OracleArithmetic.h"

#include "OracleValues.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace embedded::engine {

namespace {

using namespace value;

void error(sqlite3_context* ctx, const char* message) { sqlite3_result_error(ctx, message, -1); }

const char* const kDatePlusDate = "ORA-00975: date + date not allowed";
const char* const kExpectedNumberGotDate = "ORA-00932: inconsistent datatypes: expected NUMBER got DATE";

QDateTime plusDays(const QDateTime& d, double days)
{
    return dateOfSeconds(secondsOf(d) + std::llround(days * 86400.0));
}

// a + b or a - b on numbers, whole numbers exact while they fit.
void numberArithmetic(sqlite3_context* ctx, const Number& a, const Number& b, bool subtract)
{
    if (a.whole && b.whole) {
        qint64 r = 0;
        const bool overflow = subtract ? __builtin_sub_overflow(a.i, b.i, &r) : __builtin_add_overflow(a.i, b.i, &r);
        if (!overflow) { sqlite3_result_int64(ctx, r); return; }
    }
    resultDouble(ctx, subtract ? a.real() - b.real() : a.real() + b.real());
}

// The operands of + and -, sorted: each a date, a number, or neither (text
// that reads as no number).
struct Operands {
    std::optional<QDateTime> dateA, dateB;
    std::optional<Number> a, b;
};

// Answers NULL when either operand is NULL and returns false; otherwise sorts them.
bool sortOperands(sqlite3_context* ctx, sqlite3_value** argv, Operands& out)
{
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return false; }
    if (isNumeric(argv[0]) && isNumeric(argv[1])) {
        out.a = number(argv[0]);
        out.b = number(argv[1]);
        return true;
    }
    out.dateA = date(argv[0]);
    out.dateB = date(argv[1]);
    if (!out.dateA) out.a = number(argv[0]);
    if (!out.dateB) out.b = number(argv[1]);
    return true;
}

void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Operands o;
    if (!sortOperands(ctx, argv, o)) return;
    if (o.dateA && o.dateB) { error(ctx, kDatePlusDate); return; }
    if ((!o.dateA && !o.a) || (!o.dateB && !o.b)) { error(ctx, kInvalidNumber); return; }
    if (o.dateA) resultDate(ctx, plusDays(*o.dateA, o.b->real()));
    else if (o.dateB) resultDate(ctx, plusDays(*o.dateB, o.a->real()));
    else numberArithmetic(ctx, *o.a, *o.b, false);
}

void fnSubtract(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Operands o;
    if (!sortOperands(ctx, argv, o)) return;
    if (o.dateA && o.dateB) { resultDouble(ctx, double(secondsOf(*o.dateA) - secondsOf(*o.dateB)) / 86400.0); return; }
    if (o.dateB) { error(ctx, kExpectedNumberGotDate); return; }
    if (!o.b) { error(ctx, kInvalidNumber); return; }
    if (o.dateA) { resultDate(ctx, plusDays(*o.dateA, -o.b->real())); return; }
    if (!o.a) { error(ctx, kInvalidNumber); return; }
    numberArithmetic(ctx, *o.a, *o.b, true);
}

// The divisor of "/": Oracle refuses zero where SQLite would give NULL.
void fnDivisor(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    if (date(argv[0])) { error(ctx, kExpectedNumberGotDate); return; }
    const auto n = number(argv[0]);
    if (!n) { error(ctx, kInvalidNumber); return; }
    if (n->real() == 0) { error(ctx, "ORA-01476: divisor is equal to zero"); return; }
    resultNumber(ctx, *n);
}

// A number cut or rounded at `places` decimals, on the 15 significant digits a
// double holds: ROUND(1.005, 2) is 1.01 and TRUNC(0.29, 2) is 0.29, as on
// Oracle's decimal numbers.
double decimalRound(double v, int places, bool truncate)
{
    if (!std::isfinite(v) || v == 0) return v;
    const QString e = QString::number(std::fabs(v), 'e', 14);   // d.dddddddddddddde±x
    const int ePos = int(e.indexOf(u'e'));
    QString digits = e.left(ePos);
    digits.remove(1, 1);
    const int exponent = e.mid(ePos + 1).toInt();
    // Digits kept: those before the point (exponent + 1) and `places` after it.
    const int keep = exponent + 1 + places;
    if (keep >= digits.size()) return v;
    if (keep < 0) return 0;
    qint64 kept = keep == 0 ? 0 : digits.left(keep).toLongLong();
    if (!truncate && digits[keep].digitValue() >= 5) ++kept;
    // Dividing by an exact power of ten gives the double nearest the decimal.
    const double shifted = places > 0 ? double(kept) / std::pow(10.0, places) : double(kept) * std::pow(10.0, -places);
    return v < 0 ? -shifted : shifted;
}

// A format of TRUNC/ROUND on dates, as the unit it keeps.
enum class DateUnit { Invalid, Year, Quarter, Month, Day, Hour, Minute };

DateUnit dateUnit(const QString& format)
{
    const QString f = format.trimmed().toUpper();
    static const QStringList years{"SYYYY", "YYYY", "YEAR", "SYEAR", "YYY", "YY", "Y"};
    static const QStringList months{"MONTH", "MON", "MM", "RM"};
    static const QStringList days{"DDD", "DD", "J"};
    if (years.contains(f)) return DateUnit::Year;
    if (f == u"Q") return DateUnit::Quarter;
    if (months.contains(f)) return DateUnit::Month;
    if (days.contains(f)) return DateUnit::Day;
    if (f == u"HH" || f == u"HH12" || f == u"HH24") return DateUnit::Hour;
    if (f == u"MI") return DateUnit::Minute;
    return DateUnit::Invalid;
}

QDateTime truncated(const QDateTime& dt, DateUnit unit)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    switch (unit) {
    case DateUnit::Year: return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
    case DateUnit::Quarter: return QDateTime(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1), QTime(0, 0));
    case DateUnit::Month: return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
    case DateUnit::Day: return QDateTime(d, QTime(0, 0));
    case DateUnit::Hour: return QDateTime(d, QTime(t.hour(), 0));
    case DateUnit::Minute: return QDateTime(d, QTime(t.hour(), t.minute()));
    case DateUnit::Invalid: break;
    }
    return {};
}

// Oracle rounds up from the middle of the unit: noon, the 16th, July.
QDateTime rounded(const QDateTime& dt, DateUnit unit)
{
    const QDateTime start = truncated(dt, unit);
    QDateTime next;
    bool up = false;
    switch (unit) {
    case DateUnit::Year: next = start.addYears(1); up = dt.date().month() >= 7; break;
    case DateUnit::Quarter: next = start.addMonths(3); up = dt.date().month() - start.date().month() >= 2 || (dt.date().month() - start.date().month() == 1 && dt.date().day() >= 16); break;
    case DateUnit::Month: next = start.addMonths(1); up = dt.date().day() >= 16; break;
    case DateUnit::Day: next = start.addDays(1); up = dt.time().hour() >= 12; break;
    case DateUnit::Hour: next = dateOfSeconds(secondsOf(start) + 3600); up = dt.time().minute() >= 30; break;
    case DateUnit::Minute: next = dateOfSeconds(secondsOf(start) + 60); up = dt.time().second() >= 30; break;
    case DateUnit::Invalid: break;
    }
    return up ? next : start;
}

// TRUNC and ROUND: on a date with an optional format, or on a number with
// optional decimals.
void roundOrTruncate(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool truncate)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) { sqlite3_result_null(ctx); return; }
    if (const auto d = date(argv[0])) {
        const DateUnit unit = argc > 1 ? dateUnit(text(argv[1])) : DateUnit::Day;
        if (unit == DateUnit::Invalid) { error(ctx, "ORA-01899: bad precision specifier"); return; }
        resultDate(ctx, truncate ? truncated(*d, unit) : rounded(*d, unit));
        return;
    }
    const auto n = number(argv[0]);
    if (!n) { error(ctx, kInvalidNumber); return; }
    int places = 0;
    if (argc > 1) {
        const auto p = number(argv[1]);
        if (!p) { error(ctx, kInvalidNumber); return; }
        places = int(std::trunc(p->real()));
    }
    if (n->whole && places >= 0) { resultNumber(ctx, *n); return; }
    resultDouble(ctx, decimalRound(n->real(), places, truncate));
}

void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) { roundOrTruncate(ctx, argc, argv, true); }
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) { roundOrTruncate(ctx, argc, argv, false); }

bool isLastDayOfMonth(const QDate& d) { return d.day() == d.daysInMonth(); }

// The date argument of a month function; NULL and errors already given.
std::optional<QDateTime> dateArgument(sqlite3_context* ctx, sqlite3_value* v)
{
    if (isNull(v)) { sqlite3_result_null(ctx); return std::nullopt; }
    const auto d = date(v);
    if (!d) error(ctx, isNumeric(v) ? "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"
                                    : "ORA-01858: a non-numeric character was found where a numeric was expected");
    return d;
}

void fnAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    const auto d = dateArgument(ctx, argv[0]);
    if (!d) return;
    const auto n = number(argv[1]);
    if (!n) { error(ctx, kInvalidNumber); return; }
    const QDate from = d->date();
    const QDate first = QDate(from.year(), from.month(), 1).addMonths(int(std::trunc(n->real())));
    // The last day of a month, or a day the other month lacks, gives that month's last day.
    const int day = isLastDayOfMonth(from) ? first.daysInMonth() : std::min(from.day(), first.daysInMonth());
    resultDate(ctx, QDateTime(QDate(first.year(), first.month(), day), d->time()));
}

void fnLastDay(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto d = dateArgument(ctx, argv[0]);
    if (!d) return;
    const QDate x = d->date();
    resultDate(ctx, QDateTime(QDate(x.year(), x.month(), x.daysInMonth()), d->time()));
}

// Whole months when both days are the same or both are last days; otherwise
// the rest in months of 31 days, the time of day included.
void fnMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    const auto a = dateArgument(ctx, argv[0]);
    if (!a) return;
    const auto b = dateArgument(ctx, argv[1]);
    if (!b) return;
    const QDate x = a->date(), y = b->date();
    const int months = (x.year() - y.year()) * 12 + x.month() - y.month();
    if (x.day() == y.day() || (isLastDayOfMonth(x) && isLastDayOfMonth(y))) { sqlite3_result_int64(ctx, months); return; }
    const double seconds = (x.day() - y.day()) * 86400.0 + (a->time().msecsSinceStartOfDay() - b->time().msecsSinceStartOfDay()) / 1000.0;
    resultDouble(ctx, decimalRound(months + seconds / (31.0 * 86400.0), 15, false));
}

struct Scalar { const char* name; int args; void (*fn)(sqlite3_context*, int, sqlite3_value**); };

} // namespace

void registerArithmetic(sqlite3* db, void* context, const std::function<void(int, const char*)>& check)
{
    static const Scalar scalars[] = {
        {"ORA_ADD", 2, fnAdd},
        {"ORA_SUB", 2, fnSubtract},
        {"ORA_DIVISOR", 1, fnDivisor},
        {"TRUNC", 1, fnTrunc},
        {"TRUNC", 2, fnTrunc},
        {"ROUND", 1, fnRound},
        {"ROUND", 2, fnRound},
        {"ADD_MONTHS", 2, fnAddMonths},
        {"LAST_DAY", 1, fnLastDay},
        {"MONTHS_BETWEEN", 2, fnMonthsBetween},
    };
    for (const Scalar& s : scalars)
        check(sqlite3_create_function_v2(db, s.name, s.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, context, s.fn, nullptr,
                                         nullptr, nullptr),
              s.name);
}

} // namespace embedded::engine
