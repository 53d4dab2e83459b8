#pragma once
// Oracle's values as the engine's functions read them from SQLite: dates
// travel as "YYYY-MM-DD HH:MM:SS" text, numbers as integers or doubles, and
// a text stands for a number wherever Oracle would convert it.

#include <sqlite3.h>

#include <QDateTime>
#include <QString>

#include <optional>

namespace embedded::engine::value {

inline bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

inline bool isNumeric(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// The value as text: numbers as Oracle writes them, NULL as an empty text.
QString text(sqlite3_value* v);

// A date when the value is the engine's date text.
std::optional<QDateTime> date(sqlite3_value* v);

// A number: whole numbers stay exact.
struct Number {
    bool whole = false;
    qint64 i = 0;
    double d = 0;
    double real() const { return whole ? double(i) : d; }
};

// Oracle's implicit conversion of a value to a number; nullopt when it is
// text that is no number (the caller raises ORA-01722). Not for NULL.
std::optional<Number> number(sqlite3_value* v);
std::optional<double> numberFromText(const QString& s);

void resultNumber(sqlite3_context* ctx, const Number& n);
void resultDouble(sqlite3_context* ctx, double d);   // whole values come back as integers
// Oracle has no empty text: it is NULL.
void resultText(sqlite3_context* ctx, const QString& s);
void resultDate(sqlite3_context* ctx, const QDateTime& dt);

// Seconds since a fixed origin, free of time zones and daylight saving.
qint64 secondsOf(const QDateTime& dt);
QDateTime dateOfSeconds(qint64 s);

inline const char* const kInvalidNumber = "ORA-01722: invalid number";

} // namespace embedded::engine::value
