#pragma once
// The module's own formatting settings (not the host's): the short date
// format set at start-up, the separators taken from the system locale at load.

#include <QChar>
#include <QDate>
#include <QString>

namespace app {

struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");  // "/" stands for dateSeparator
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QChar decimalSeparator = QLatin1Char('.');
};

// The module's settings; separators are read from the system locale on first use.
FormatSettings& formatSettings();

// Re-reads the separators from the system locale (start-up; tests that change the locale).
void loadSeparatorsFromLocale();
void setShortDateFormat(const QString& pattern);

// The short date format as a QDate pattern ("dd/MM/yyyy" with the separator).
QString qtShortDateFormat();
QString formatShortDate(const QDate& date);
QDate parseShortDate(const QString& text);      // invalid when it does not match

// A number written with the module's decimal separator; def when empty or not a number.
double strToFloatDef(const QString& text, double def);

} // namespace app
