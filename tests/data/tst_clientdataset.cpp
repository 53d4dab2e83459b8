// The in-memory dataset: cursor, field lookup, locate, edit/post, bookmarks.
#include "ClientDataSet.h"
#include "DatabaseError.h"

#include <QSignalSpy>
#include <QTest>

using namespace data;

// Drives the in-memory dataset through its public calls and compares what the cursor, the fields
// and the signals report. The tests that need data start from the same three rows, put in by
// load() through loadRows, and then move, search, edit or close. Each test builds its own dataset,
// so no state passes between them and they can run in any order. Row numbers count from 0, and -1
// means there is no current row.
class TestClientDataSet : public QObject {
    Q_OBJECT

    static void load(ClientDataSet& cds)
    {
        // The rows differ on purpose: the lower-case "ue" tells exact from case-blind searches,
        // the midnight date tells dates from date-times when printed, and the last row's null date
        // serves the null checks.
        cds.loadRows({{QStringLiteral("SIGLA"), FieldType::String, 5},
                      {QStringLiteral("CODIGO"), FieldType::Int32},
                      {QStringLiteral("DATA"), FieldType::DateTimeStamp}},
                     {{QStringLiteral("EX"), 1, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
                      {QStringLiteral("ue"), 2, QDateTime(QDate(2024, 3, 6), QTime(8, 30))},
                      {QStringLiteral("CH"), 3, QVariant()}});
    }

private slots:
    void cursorWalksEveryRowAndStopsAtEof()
    {
        ClientDataSet cds;
        load(cds);
        QVERIFY(cds.bof());
        QStringList seen;
        for (cds.first(); !cds.eof(); cds.next()) seen << cds.fieldByName(QStringLiteral("sigla")).asString();
        QCOMPARE(seen, (QStringList{QStringLiteral("EX"), QStringLiteral("ue"), QStringLiteral("CH")}));
        QCOMPARE(cds.recNo(), 2);   // stays on the last row
        // Running off the end left the cursor on row 2 with eof set, so one step back lands on row
        // 1 and clears eof.
        cds.prior();
        QCOMPARE(cds.recNo(), 1);
        QVERIFY(!cds.eof());
        cds.last();
        // last() reports eof at once, without a further next().
        QVERIFY(cds.eof());
        QCOMPARE(cds.recordCount(), 3);
    }

    void emptyDatasetIsBofAndEof()
    {
        ClientDataSet cds;
        cds.loadRows({{QStringLiteral("A"), FieldType::String}}, {});
        QVERIFY(cds.isEmpty());
        QVERIFY(cds.bof() && cds.eof());
        QCOMPARE(cds.recNo(), -1);
        // Without a current row a field still reads, as null; only editing throws.
        QVERIFY(cds.fieldByName(QStringLiteral("a")).isNull());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, cds.edit());
    }

    void fieldsAnyCaseAndMissingFieldNamed()
    {
        ClientDataSet cds;
        load(cds);
        // Compares pointers: both spellings must give the same Field object.
        QCOMPARE(cds.findField(QStringLiteral("codigo")), cds.findField(QStringLiteral("CODIGO")));
        QVERIFY(cds.findField(QStringLiteral("nada")) == nullptr);
        try {
            cds.fieldByName(QStringLiteral("Nada"));
            QFAIL("found");
        } catch (const DatabaseError& e) {
            // The message keeps the caller's spelling, "Nada".
            QCOMPARE(e.message(), QStringLiteral("Field 'Nada' not found"));
        }
    }

    void typedReaders()
    {
        ClientDataSet cds;
        load(cds);
        cds.moveTo(1);
        QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 2);
        QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asFloat(), 2.0);
        // The text form carries the time only when it is not midnight: 08:30 is printed here,
        // while row 0 below gives the bare date.
        QCOMPARE(cds.fieldByName(QStringLiteral("DATA")).asString(), QStringLiteral("06/03/2024 08:30:00"));
        cds.first();
        QCOMPARE(cds.fieldByName(QStringLiteral("DATA")).asString(), QStringLiteral("05/03/2024"));
        cds.last();
        QVERIFY(cds.fieldByName(QStringLiteral("DATA")).isNull());
        QVERIFY(!cds.fieldByName(QStringLiteral("DATA")).asDateTime().isValid());
    }

    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("caseInsensitive");
        // The row expected after the search, with -1 for a value that must not be found.
        QTest::addColumn<int>("row");
        QTest::newRow("text exact") << QStringLiteral("SIGLA") << QVariant(QStringLiteral("CH")) << false << 2;
        QTest::newRow("text other case refused") << QStringLiteral("SIGLA") << QVariant(QStringLiteral("UE")) << false << -1;
        QTest::newRow("text any case") << QStringLiteral("sigla") << QVariant(QStringLiteral("UE")) << true << 1;
        QTest::newRow("number as double") << QStringLiteral("CODIGO") << QVariant(2.0) << false << 1;
        QTest::newRow("number as text") << QStringLiteral("CODIGO") << QVariant(QStringLiteral("3")) << false << 2;
        QTest::newRow("date") << QStringLiteral("DATA") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << false << 0;
        QTest::newRow("null") << QStringLiteral("DATA") << QVariant() << false << 2;
    }
    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, caseInsensitive);
        QFETCH(int, row);
        ClientDataSet cds;
        load(cds);
        // Starts away from row 0, so a failed search that moved or reset the cursor would show.
        cds.moveTo(1);
        const int before = cds.recNo();
        QCOMPARE(cds.locate({field}, {value}, caseInsensitive), row >= 0);
        QCOMPARE(cds.recNo(), row >= 0 ? row : before);
    }

    void locateOnTwoFields()
    {
        ClientDataSet cds;
        load(cds);
        // "EX" is in row 0 and 2 is in row 1; both values must match in one row.
        QVERIFY(!cds.locate({QStringLiteral("SIGLA"), QStringLiteral("CODIGO")}, {QStringLiteral("EX"), 2}));
        QVERIFY(cds.locate({QStringLiteral("SIGLA"), QStringLiteral("CODIGO")}, {QStringLiteral("ue"), 2}));
        QCOMPARE(cds.recNo(), 1);
    }

    void editPostAndCancel()
    {
        ClientDataSet cds;
        load(cds);
        QSignalSpy changed(&cds, &ClientDataSet::dataChanged);
        // The reference is taken once and used to the end: a Field follows the cursor and the edit
        // state.
        Field& codigo = cds.fieldByName(QStringLiteral("CODIGO"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, codigo.setValue(9));
        cds.moveTo(1);
        cds.edit();
        codigo.setValue(QStringLiteral("7"));
        QCOMPARE(codigo.asInteger(), 7);
        QCOMPARE(cds.value(1, 1).toInt(), 7);   // the edit buffer shows through
        cds.post();
        // One signal for the whole edit, set and post, carrying the row number 1.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        cds.edit();
        codigo.setValue(8);
        cds.cancel();
        // cancel() drops the 8 and brings back the 7 posted before.
        QCOMPARE(codigo.asInteger(), 7);
        cds.edit();
        codigo.setValue(9);
        cds.next();                             // moving posts a pending edit
        QVERIFY(!cds.isEditing());
        QCOMPARE(cds.value(1, 1).toInt(), 9);
    }

    void bookmarks()
    {
        ClientDataSet cds;
        load(cds);
        cds.moveTo(2);
        const auto mark = cds.bookmark();
        cds.first();
        cds.gotoBookmark(mark);
        QCOMPARE(cds.recNo(), 2);
        // 17 lies beyond the three rows, so it is refused, not clamped.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, cds.gotoBookmark(17));
    }

    void closeForgetsRows()
    {
        ClientDataSet cds;
        load(cds);
        QSignalSpy closed(&cds, &ClientDataSet::afterClose);
        cds.close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!cds.isActive());
        QCOMPARE(cds.recordCount(), 0);
        QVERIFY(cds.fields().isEmpty());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, cds.open());   // no provider
    }
};

QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
