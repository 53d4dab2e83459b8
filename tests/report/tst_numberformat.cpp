/*
 * Checks how numbers and variants turn into display text, with no GUI application. Rows of value,
 * pattern, locale name and expected text all go through one formatNumber comparison, so a new case
 * is one more row. The displayText cases are compared directly because their inputs differ in
 * type.
 */
#include "NumberFormat.h"

#include <QDate>
#include <QTest>

using report::displayText;
using report::formatNumber;

class TstNumberFormat : public QObject {
    Q_OBJECT
private slots:
    void patterns_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The negative section carries its own minus sign, so -1234 has to give "-1.234" with one
        // minus, not two.
        const QString f = QStringLiteral("#,0;-#,0");
        QTest::newRow("one") << 1.0 << f << "pt_BR" << "1";
        QTest::newRow("thousands pt_BR") << 1234567.0 << f << "pt_BR" << "1.234.567";
        QTest::newRow("thousands en_US") << 1234567.0 << f << "en_US" << "1,234,567";
        QTest::newRow("negative section") << -1234.0 << f << "pt_BR" << "-1.234";
        QTest::newRow("zero") << 0.0 << f << "pt_BR" << "0";
        // Rounding comes before grouping: 999.6 becomes 1000, which then needs a separator that
        // 999 did not.
        QTest::newRow("rounds") << 999.6 << f << "pt_BR" << "1.000";
        QTest::newRow("decimals") << 1234.5 << "#,0.00" << "pt_BR" << "1.234,50";
        QTest::newRow("optional decimals") << 2.5 << "0.##" << "en_US" << "2.5";
        QTest::newRow("zero section") << 0.0 << "#,0;-#,0;'nada'" << "pt_BR" << "nada";
        QTest::newRow("literal suffix") << 12.0 << "0' kg'" << "pt_BR" << "12 kg";
        // Without a pattern there is no grouping, yet the next row still takes the decimal comma
        // from the locale.
        QTest::newRow("no pattern integer") << 12345.0 << "" << "pt_BR" << "12345";
        QTest::newRow("no pattern fraction") << 2.5 << "" << "pt_BR" << "2,5";
    }
    void patterns()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(formatNumber(value, pattern, QLocale(locale)), expected);
    }

    void displayTexts()
    {
        const QLocale br(QStringLiteral("pt_BR"));
        // The flag set to true blanks a numeric zero; the "abc" case below shows that it leaves
        // text alone.
        QCOMPARE(displayText(QVariant(0), {}, true, br), QString());
        QCOMPARE(displayText(QVariant(0.0), {}, false, br), QStringLiteral("0"));
        QCOMPARE(displayText(QVariant(QDate(2026, 3, 7)), {}, false, br), QStringLiteral("07/03/2026"));
        QCOMPARE(displayText(QVariant(), {}, false, br), QString());
        QCOMPARE(displayText(QVariant(QStringLiteral("abc")), {}, true, br), QStringLiteral("abc"));
    }
};

QTEST_GUILESS_MAIN(TstNumberFormat)
#include "tst_numberformat.moc"
