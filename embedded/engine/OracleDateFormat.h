#pragma once
// Oracle's date format models, both ways: TO_CHAR(date, fmt) and
// TO_DATE(text, fmt). Month and day names are the session's language,
// Brazilian Portuguese ("MARÇO", "SEG"), and the week starts on Sunday (D is
// 1 on a Sunday), as the plant's Oracle sessions are set up.

#include <QDateTime>
#include <QString>

namespace embedded::engine {

// The session's date format, which SET_NLS_PARAMETERS makes day/month/year.
inline const QString kSessionDateFormat = QStringLiteral("DD/MM/YYYY");

// TO_CHAR of a date; `error` gets Oracle's message for a format it does not
// know (ORA-01821) and the result is then empty.
QString oracleDateText(const QDateTime& dt, const QString& format, QString* error = nullptr);

// TO_DATE: the date, or Oracle's message for the fault it finds first (day
// out of range for the month, month out of range, input left over, a literal
// that does not match, a letter where a digit belongs, ...). `now` gives the
// year and month of elements the format leaves out.
struct ParsedDate {
    QDateTime value;
    QString error;   // "ORA-nnnnn: ..." when the text is no date in the format
};
ParsedDate oracleParseDate(const QString& text, const QString& format, const QDate& now = QDate::currentDate());

} // namespace embedded::engine
