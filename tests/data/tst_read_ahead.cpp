// Statements run ahead on a second session: what the caller takes is what
// it would have read itself, and whatever goes wrong on the worker's side
// leaves the statement to the caller.
#include "Connection.h"
#include "EngineBackend.h"
#include "Query.h"
#include "ReadAhead.h"
#include "db/ClausulaIn.h"
#include "tests/support/ServerFixture.h"

#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace data;

namespace {

AheadStatement statement(const QString& key, const QString& sql, const QVariantMap& values = {})
{
    Query q(nullptr);
    q.setSql(sql);
    for (auto it = values.begin(); it != values.end(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    return AheadStatement{key, sql, q.params()};
}

// Holds the worker at its session's door until released.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return open; });
    }
};

} // namespace

class TestReadAhead : public QObject {
    Q_OBJECT
    std::unique_ptr<ServerFixture> fx;
    std::unique_ptr<Connection> main;

    std::vector<std::vector<QVariant>> runHere(const QString& sql)
    {
        Query q(main.get());
        q.setSql(sql);
        q.open();
        return q.rows();
    }

private slots:
    void initTestCase()
    {
        embedded::registerEngine();
        fx = std::make_unique<ServerFixture>();
        main = std::make_unique<Connection>(QStringLiteral("OracleConnection"));
        main->setParam(QStringLiteral("Database"), fx->server);
        main->setParam(QStringLiteral("User_Name"), QStringLiteral("OPERADOR"));
        main->setParam(QStringLiteral("Password"), QStringLiteral("Segredo1"));
        main->open();
    }

    // The session's lists reach the second session as they are: numbers,
    // dates, texts and empty columns, under their keys.
    void listsCopiedToTheSecondSession()
    {
        db::LimpaClausulaIn(*main, 3);
        db::LimpaClausulaIn(*main, 4);
        db::LimpaClausulaIn(*main, 7);
        db::InsereClausulaIn(*main, 3, db::Variante::unicodeString(QStringLiteral("MI")));
        db::InsereClausulaIn(*main, 3, db::Variante::unicodeString(QStringLiteral("ÚE")));
        db::InsereClausulaIn(*main, 4, db::Variante::integer(2));
        db::InsereClausulaIn(*main, 7, db::Variante::date(QDateTime(QDate(2026, 3, 5), QTime(6, 30))));
        const QString all = QStringLiteral("SELECT CHAVE, NUMERO, TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI'), CARACTER FROM KORVA.CLAUSULA_IN "
                                           "ORDER BY CHAVE, NUMERO, CARACTER");
        const auto rows = db::readClauseRows(*main);
        QCOMPARE(int(rows.size()), 4);

        ReadAhead ahead(main->sessionLikeThis(), [rows](Connection& c) { db::writeClauseRows(c, rows); },
                        {statement(QStringLiteral("lists"), all)});
        QCOMPARE(ahead.waitUntilDone(), 1);
        const std::optional<AheadResult> r = ahead.take(QStringLiteral("lists"));
        QVERIFY(r);
        QCOMPARE(r->rows, runHere(all));
        QCOMPARE(r->fieldDefs.size(), size_t(4));
    }

    // Each result once, with its parameters bound; a failing statement, a
    // key never given and a second take all leave the work to the caller.
    void takenOnceFailuresLeftToTheCaller()
    {
        const QString twice = QStringLiteral("SELECT :N * 2 AS X FROM DUAL");
        ReadAhead ahead(main->sessionLikeThis(), {},
                        {statement(QStringLiteral("a"), twice, {{QStringLiteral("N"), 21}}),
                         statement(QStringLiteral("broken"), QStringLiteral("SELECT NO_SUCH_COLUMN FROM DUAL")),
                         statement(QStringLiteral("b"), twice, {{QStringLiteral("N"), 5}})});
        QCOMPARE(ahead.waitUntilDone(), 2);
        const auto a = ahead.take(QStringLiteral("a"));
        QVERIFY(a);
        QCOMPARE(a->rows.at(0).at(0).toDouble(), 42.0);
        QCOMPARE(a->fieldDefs.at(0).name, QStringLiteral("X"));
        QVERIFY(!ahead.take(QStringLiteral("a")));
        QVERIFY(!ahead.take(QStringLiteral("broken")));
        QVERIFY(!ahead.take(QStringLiteral("never given")));
        QCOMPARE(ahead.take(QStringLiteral("b"))->rows.at(0).at(0).toDouble(), 10.0);
    }

    // Statements appended after the first ones run too; a worker waiting for
    // them stops when asked, and appending after that is ignored.
    void appendedLaterRunAndAWaitingWorkerStops()
    {
        const QString twice = QStringLiteral("SELECT :N * 2 AS X FROM DUAL");
        ReadAhead ahead(main->sessionLikeThis(), {}, {statement(QStringLiteral("first"), twice, {{QStringLiteral("N"), 1}})},
                        ReadAhead::More::Later);
        QTest::qWait(100);   // the first one run, most likely: the worker waits for more
        ahead.append({statement(QStringLiteral("later"), twice, {{QStringLiteral("N"), 4}})});
        QCOMPARE(ahead.waitUntilDone(), 2);
        QCOMPARE(ahead.take(QStringLiteral("first"))->rows.at(0).at(0).toDouble(), 2.0);
        QCOMPARE(ahead.take(QStringLiteral("later"))->rows.at(0).at(0).toDouble(), 8.0);

        ReadAhead waiting(main->sessionLikeThis(), {}, {}, ReadAhead::More::Later);
        waiting.stop();   // returns: the worker no longer waits for statements
        waiting.append({statement(QStringLiteral("too late"), twice, {{QStringLiteral("N"), 1}})});
        QVERIFY(!waiting.take(QStringLiteral("too late")));
    }

    // A session that does not open (a wrong password) runs nothing.
    void sessionThatFailsRunsNothing()
    {
        Connection wrong(QStringLiteral("OracleConnection"));
        wrong.setParam(QStringLiteral("Database"), fx->server);
        wrong.setParam(QStringLiteral("User_Name"), QStringLiteral("OPERADOR"));
        wrong.setParam(QStringLiteral("Password"), QStringLiteral("errada"));
        ReadAhead ahead(wrong.sessionLikeThis(), {}, {statement(QStringLiteral("a"), QStringLiteral("SELECT 1 FROM DUAL"))});
        QCOMPARE(ahead.waitUntilDone(), 0);
        QVERIFY(!ahead.take(QStringLiteral("a")));
    }

    // What the caller claims before the worker reaches it, the worker skips;
    // stopping interrupts the statement being run.
    void claimedFirstIsSkippedAndStopIsPrompt()
    {
        Gate gate;
        const auto opener = main->sessionLikeThis();
        auto ahead = std::make_unique<ReadAhead>(
            [&gate, opener] {
                gate.pass();
                return opener();
            },
            ReadAhead::SessionSetup{},
            std::vector<AheadStatement>{statement(QStringLiteral("first"), QStringLiteral("SELECT 1 AS X FROM DUAL")),
                                        statement(QStringLiteral("second"), QStringLiteral("SELECT 2 AS X FROM DUAL"))});
        QVERIFY(!ahead->take(QStringLiteral("first")));
        gate.release();
        QCOMPARE(ahead->waitUntilDone(), 1);
        QVERIFY(ahead->take(QStringLiteral("second")));

        // A statement that would run for hours (10^12 rows) is interrupted.
        std::vector<db::ClauseRow> many(1000, db::ClauseRow{9, 1, {}, {}});
        ReadAhead endless(opener, [many](Connection& c) { db::writeClauseRows(c, many); },
                          {statement(QStringLiteral("x"), QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN A, KORVA.CLAUSULA_IN B, "
                                                                         "KORVA.CLAUSULA_IN C, KORVA.CLAUSULA_IN D"))});
        QTest::qWait(200);
        endless.stop();
        QVERIFY(!endless.take(QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_read_ahead.moc"
