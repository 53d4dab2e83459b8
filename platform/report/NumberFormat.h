#pragma once
// Display formats of numbers in report texts: "#,0;-#,0" patterns with
// sections for positive, negative and zero values, '0' and '#' digits, ','
// for thousands and '.' for decimals, drawn with the locale's separators.

#include <QLocale>
#include <QString>
#include <QVariant>

namespace report {

QString formatNumber(double value, const QString& pattern, const QLocale& locale = QLocale());

// The text of a field value: numbers through `pattern` (plain when empty),
// dates as dd/MM/yyyy, the rest as text. Blank for zero when asked.
QString displayText(const QVariant& value, const QString& pattern, bool blankWhenZero,
                    const QLocale& locale = QLocale());

} // namespace report
