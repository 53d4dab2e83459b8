// Oracle's date masks both ways (TO_DATE and TO_CHAR) on any text and mask:
// the input is "text|mask". Reading either gives a date within Oracle's
// range or Oracle's error, never both and never something else; a date read
// with a four-digit-year mask of numbers only is written back by the same
// mask to a text that reads as the same date.
#include "FuzzCheck.h"
#include "OracleDateFormat.h"

#include <QRegularExpression>

#include <cstdint>

using namespace embedded::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 512)
        return 0;
    const QString in = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype bar = in.indexOf(u'|');
    if (bar < 0)
        return 0;
    const QString text = in.left(bar), mask = in.mid(bar + 1);
    const QDate today(2026, 3, 5);
    const ParsedDate d = oracleParseDate(text, mask, today);
    fuzzCheck(d.error.isEmpty() != !d.value.isValid(), "a date and an error at once, or neither");
    if (!d.error.isEmpty()) {
        fuzzCheck(d.error.startsWith(QLatin1String("ORA-")), "an error without Oracle's code");
        return 0;
    }
    fuzzCheck(d.value.date().year() >= 1 && d.value.date().year() <= 9999, "a date out of Oracle's range");
    QString error;
    const QString written = oracleDateText(d.value, mask, &error);
    fuzzCheck(error.isEmpty(), "a mask that read a date cannot write one");
    static const QRegularExpression numeric(QStringLiteral("^(YYYY|MM|DD|HH24|MI|SS|DDD|SSSSS|[/:. -])+$"));
    if (numeric.match(mask).hasMatch() && mask.contains(QLatin1String("YYYY"))) {
        const ParsedDate back = oracleParseDate(written, mask, today);
        fuzzCheck(back.error.isEmpty() && back.value == d.value, "a date written by its mask reads back as another");
    }
    return 0;
}
