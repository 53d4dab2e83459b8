#include "NumberFormat.h"

#include <QDateTime>
#include <cmath>

namespace report {

namespace {

struct Section {
    QString prefix, suffix;
    int minInt = 0, minDec = 0, maxDec = 0;
    bool thousands = false;
    bool hasNumber = false;
};

// Splits on ';' outside quotes.
QStringList splitSections(const QString& pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

Section parseSection(const QString& s)
{
    Section sec;
    bool inNumber = false, afterNumber = false, afterPoint = false;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterNumber || inNumber ? sec.suffix : sec.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (inNumber) { inNumber = false; afterNumber = true; }
            continue;
        }
        const bool numberChar = c == u'0' || c == u'#' || c == u',' || c == u'.';
        if (numberChar && !afterNumber) {
            inNumber = sec.hasNumber = true;
            if (c == u'.')
                afterPoint = true;
            else if (c == u',')
                sec.thousands = true;
            else if (afterPoint) {
                ++sec.maxDec;
                if (c == u'0')
                    sec.minDec = sec.maxDec;
            } else if (c == u'0')
                ++sec.minInt;
            continue;
        }
        if (inNumber) { inNumber = false; afterNumber = true; }
        (afterNumber ? sec.suffix : sec.prefix) += c;
    }
    return sec;
}

QString formatAbs(double v, const Section& sec, const QLocale& locale)
{
    QString digits = QString::number(v, 'f', sec.maxDec);
    QString intPart = digits.section(u'.', 0, 0);
    QString decPart = digits.section(u'.', 1, 1);
    while (decPart.size() > sec.minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    if (intPart == QLatin1String("0") && sec.minInt == 0)
        intPart.clear();
    while (intPart.size() < sec.minInt)
        intPart.prepend(u'0');
    if (sec.thousands && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    QString out = intPart;
    if (!decPart.isEmpty())
        out += locale.decimalPoint() + decPart;
    return out;
}

} // namespace

QString formatNumber(double value, const QString& pattern, const QLocale& locale)
{
    if (pattern.isEmpty()) {
        if (value == std::floor(value) && std::abs(value) < 1e15)
            return QString::number(qint64(value));
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value, 'g', 15);
    }
    const QStringList sections = splitSections(pattern);
    Section pos = parseSection(sections.value(0));
    const double rounded = std::round(std::abs(value) * std::pow(10.0, pos.maxDec)) / std::pow(10.0, pos.maxDec);
    if (rounded == 0 && sections.size() >= 3) {
        Section zero = parseSection(sections[2]);
        return zero.prefix + (zero.hasNumber ? formatAbs(0, zero, locale) : QString()) + zero.suffix;
    }
    if (value < 0 && rounded != 0) {
        if (sections.size() >= 2 && !sections[1].isEmpty()) {
            Section neg = parseSection(sections[1]);
            return neg.prefix + (neg.hasNumber ? formatAbs(std::abs(value), neg, locale) : QString()) + neg.suffix;
        }
        return QLatin1Char('-') + pos.prefix + formatAbs(std::abs(value), pos, locale) + pos.suffix;
    }
    return pos.prefix + formatAbs(std::abs(value), pos, locale) + pos.suffix;
}

QString displayText(const QVariant& value, const QString& pattern, bool blankWhenZero, const QLocale& locale)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::Short: {
        const double v = value.toDouble();
        if (blankWhenZero && v == 0)
            return {};
        return formatNumber(v, pattern, locale);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        break;
    }
    QString s = value.toString();
    if (blankWhenZero && s == QLatin1String("0"))
        return {};
    return s;
}

} // namespace report
