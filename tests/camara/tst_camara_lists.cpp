// The value-list rules of the report form and the anomaly codes of the legends.

#include "platform/app/Error.h"
#include "reports/camara_resfriamento/ValueLists.h"

#include <QTest>

using namespace camara;

class TestValueLists : public QObject {
    Q_OBJECT
private slots:
    void linesThatCount_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only blanks") << "  \n\t\n \r\n" << QStringList{};
        QTest::newRow("first and third") << "UE\n\nCN" << QStringList{"UE", "CN"};
        QTest::newRow("kept untrimmed, commas inside") << " UE\nA, B \r\nCN" << QStringList{" UE", "A, B ", "CN"};
        QTest::newRow("duplicates kept") << "7\n7" << QStringList{"7", "7"};
    }
    void linesThatCount()
    {
        QFETCH(QString, memo);
        QFETCH(QStringList, lines);
        QCOMPARE(linhasDaLista(memo), lines);
    }

    void strictWholeNumber_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "12" << true << 12;
        QTest::newRow("leading blank") << " 12" << true << 12;
        QTest::newRow("signed") << "-5" << true << -5;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("letters") << "1x" << false << 0;
        QTest::newRow("decimal") << "1.5" << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("far too large") << "99999999999999999999" << false << 0;
    }
    void strictWholeNumber()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        QFETCH(int, value);
        try {
            const qint32 v = inteiroEstrito(line);
            QVERIFY2(ok, "accepted");
            QCOMPARE(v, value);
        } catch (const app::Error& e) {
            QVERIFY2(!ok, qPrintable(e.message()));
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(line));
        }
    }

    // A bad line is quoted short and escaped: a pasted 100 KB text with terminal
    // escapes neither floods the message nor drives the terminal.
    void badLineIsQuotedShortAndEscaped_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("terminal escape") << QStringLiteral("1\x1b[2J\x07") << QStringLiteral("'1\\x1B[2J\\x07'");
        QTest::newRow("tab") << QStringLiteral("1\t2") << QStringLiteral("'1\\t2'");
        QTest::newRow("100 KB") << QString(100000, u'9') + u'x' << u'\'' + QString(40, u'9') + QStringLiteral("...'");
    }
    void badLineIsQuotedShortAndEscaped()
    {
        QFETCH(QString, line);
        QFETCH(QString, quoted);
        try {
            inteiroEstrito(line);
            QFAIL("accepted");
        } catch (const app::Error& e) {
            QCOMPARE(e.message(), quoted + QStringLiteral(" is not a valid integer value"));
        }
    }

    void filterText_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << "<Todas>";
        QTest::newRow("two") << QStringList{"UE", "CN"} << "UE, CN";
        QTest::newRow("blank first value") << QStringList{" ", "CN"} << "CN";
    }
    void filterText()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, text);
        QCOMPARE(textoDoFiltro(values), text);
    }

    void anomalyCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint32>>("codes");
        QTest::newRow("comma and blank") << "3, 12" << QList<qint32>{3, 12};
        QTest::newRow("server's form") << "3,12,31" << QList<qint32>{3, 12, 31};
        QTest::newRow("blank inside a piece splits it") << "3 12" << QList<qint32>{3, 12};
        QTest::newRow("not integers left out") << "3,,x1, 7a,12" << QList<qint32>{3, 12};
        QTest::newRow("cut inside a code") << "31,52,1" << QList<qint32>{31, 52, 1};
        QTest::newRow("empty") << "" << QList<qint32>{};
    }
    void anomalyCodes()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint32>, codes);
        QCOMPARE(codigosDeAnomalia(text), codes);
    }
};

QTEST_GUILESS_MAIN(TestValueLists)
#include "tst_camara_lists.moc"
