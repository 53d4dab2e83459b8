#include "platform/app/FormatSettings.h"

#include <QLocale>

namespace app {
namespace {
bool g_loaded = false;
FormatSettings g_settings;

QChar firstNonLetter(const QString& pattern, QChar fallback)
{
    for (QChar c : pattern)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    return fallback;
}
}

void loadSeparatorsFromLocale()
{
    const QLocale sys = QLocale::system();
    g_settings.dateSeparator = firstNonLetter(sys.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    g_settings.timeSeparator = firstNonLetter(sys.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    const QString dp = sys.decimalPoint();
    g_settings.decimalSeparator = dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
    g_loaded = true;
}

FormatSettings& formatSettings()
{
    if (!g_loaded)
        loadSeparatorsFromLocale();
    return g_settings;
}

void setShortDateFormat(const QString& pattern) { formatSettings().shortDateFormat = pattern; }

QString qtShortDateFormat()
{
    // Day/month/year letters map onto QDate's; "m" is always the month in a date pattern.
    const FormatSettings& fs = formatSettings();
    QString out;
    for (QChar c : fs.shortDateFormat) {
        switch (c.toLower().unicode()) {
        case 'd': out += QLatin1Char('d'); break;
        case 'm': out += QLatin1Char('M'); break;
        case 'y': out += QLatin1Char('y'); break;
        case '/': out += QLatin1Char('\'') + QString(fs.dateSeparator) + QLatin1Char('\''); break;
        default: out += c;
        }
    }
    return out;
}

QString formatShortDate(const QDate& date) { return date.toString(qtShortDateFormat()); }

QDate parseShortDate(const QString& text) { return QDate::fromString(text.trimmed(), qtShortDateFormat()); }

double strToFloatDef(const QString& text, double def)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return def;
    const QChar sep = formatSettings().decimalSeparator;
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return def;
        t.replace(sep, QLatin1Char('.'));
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    return ok ? v : def;
}

} // namespace app
