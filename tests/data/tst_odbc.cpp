// The ODBC path (the one that reaches a plant's Oracle database), exercised
// through unixODBC with Debian's SQLite ODBC driver.
#include "Connection.h"
#include "DatabaseError.h"
#include "Query.h"
#include "QtSqlBackend.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace data;

// Runs the data layer's ODBC route against a scratch SQLite file, so statements, parameters and
// errors pass through a real ODBC driver without an Oracle server. A setup step creates one table
// with Qt's own SQLite driver, then probes the ODBC route and skips the whole class if it can't be
// used. Tests that need the table open their own connections to that one file, so rows left by one
// test would be visible to the next. The rest check connection string quoting and refused
// connections, and need no table.
class TestOdbc : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString file;

    // Returns a connection that is already open, or lets DatabaseError escape. The caller owns it,
    // while each Query gets only the raw pointer, so declare the connection before its queries:
    // locals are destroyed in reverse order and the connection then goes last.
    std::unique_ptr<Connection> connect()
    {
        auto c = std::make_unique<Connection>(QStringLiteral("OracleConnection"));
        c->setDriver(Connection::driverFromName(QStringLiteral("QODBC")));
        c->setParam(QStringLiteral("ODBC_DRIVER"), QStringLiteral("SQLite3"));
        c->setParam(QStringLiteral("Database"), file);
        c->open();
        return c;
    }

private slots:
    void initTestCase()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QSKIP("Qt's QODBC driver is not installed (scripts/install-deps.sh installs it)");
        file = tmp.filePath(QStringLiteral("odbc.db"));
        {
            // The inner block destroys the query and the database handle before removeDatabase(),
            // which Qt requires: a connection removed while handles remain is reported as still in
            // use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE CLAUSULA_IN (CHAVE INTEGER, NUMERO REAL, CARACTER VARCHAR(100))")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        try {
            // The returned connection is dropped at once; only whether open() throws matters here.
            // A skip in initTestCase() skips every test in the class.
            connect();
        } catch (const DatabaseError& e) {
            QSKIP(qPrintable(QStringLiteral("The SQLite ODBC driver is not usable here: ") + e.message()));
        }
    }

    void connectionString_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("abc") << QStringLiteral("DRIVER=SQLite3;Database=/x.db;UID=u;PWD=abc");
        // Left bare, the semicolon would end PWD and make DRIVER=evil an attribute of its own;
        // inside braces it stays part of the password.
        QTest::newRow("semicolon cannot add an attribute") << QStringLiteral("a;DRIVER=evil")
                                                         << QStringLiteral("DRIVER=SQLite3;Database=/x.db;UID=u;PWD={a;DRIVER=evil}");
        // A closing brace within a braced value is written twice, so a}b; becomes a}}b; and then
        // {a}}b;} with the outer pair.
        QTest::newRow("brace doubled") << QStringLiteral("a}b;") << QStringLiteral("DRIVER=SQLite3;Database=/x.db;UID=u;PWD={a}}b;}");
    }
    void connectionString()
    {
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(odbcConnectionString(QStringLiteral("SQLite3"), QStringLiteral("/x.db"), QStringLiteral("u"), password), expected);
    }

    void namedParametersAnyCaseAndAutomaticCommit()
    {
        auto c = connect();
        Query ins(c.get());
        // The :nao inside the comment must not count as a parameter: only two values are set
        // below, each under a name whose case differs from the SQL.
        ins.setSql(QStringLiteral("INSERT INTO CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :Chave /* :nao */, :DADOS )"));
        ins.paramByName(QStringLiteral("CHAVE")).setAsInteger(3);
        ins.paramByName(QStringLiteral("dados")).setAsString(QStringLiteral("EX"));
        ins.execSql();

        // Another connection sees the row at once: every statement commits by itself.
        auto other = connect();
        Query q(other.get());
        q.setSql(QStringLiteral("SELECT CARACTER FROM CLAUSULA_IN WHERE CHAVE = :chave AND CARACTER = :Valor"));
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(3);
        q.paramByName(QStringLiteral("valor")).setAsString(QStringLiteral("EX"));
        q.open();
        QCOMPARE(q.rows().size(), size_t(1));
        QCOMPARE(q.rows()[0][0].toString(), QStringLiteral("EX"));

        Query del(c.get());
        del.setSql(QStringLiteral("DELETE FROM CLAUSULA_IN WHERE CHAVE = :chave"));
        del.paramByName(QStringLiteral("Chave")).setAsInteger(3);
        del.execSql();
        // Opening the same query again runs the SELECT afresh with the values set earlier, so the
        // row count falls from 1 to 0 once the other connection has deleted the row.
        q.open();
        QCOMPARE(q.rows().size(), size_t(0));
    }

    void errorCarriesTheDriverMessage()
    {
        auto c = connect();
        Query q(c.get());
        q.setSql(QStringLiteral("SELECT * FROM NAO_EXISTE"));
        try {
            q.open();
            QFAIL("ran");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("no such table")), qPrintable(e.message()));
        }
        // A failed statement must not cost the caller the connection.
        QVERIFY(c->isOpen());
    }

    void statementsReachTheDriverUnrewritten()
    {
        // Only the embedded engine rewrites: Oracle's "DELETE t WHERE" reaches this driver as written.
        auto c = connect();
        Query q(c.get());
        q.setSql(QStringLiteral("DELETE CLAUSULA_IN WHERE CHAVE = :chave"));
        q.paramByName(QStringLiteral("chave")).setAsInteger(1);
        // SQLite demands FROM after DELETE, so the exception shows that the text arrived
        // unchanged; had FROM been inserted, the statement would have run.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.execSql());
        q.setSql(QStringLiteral("SELECT 'a' || NULL FROM CLAUSULA_IN"));
        q.open();   // SQLite's own "||": no Oracle function is needed here
    }

    void rolePasswordNeverInTheError()
    {
        auto c = connect();
        Query q(c.get());
        // SQLite has no SET ROLE, so this is sure to fail, and the error must say something
        // without repeating the quoted password.
        q.setSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY \"S3CR3T\" x"));
        try {
            q.execSql();
            QFAIL("ran");
        } catch (const DatabaseError& e) {
            QVERIFY2(!e.message().contains(QStringLiteral("S3CR3T")), qPrintable(e.message()));
            QVERIFY(!e.message().isEmpty());
        }
    }

    void oracleDriverMissingIsSaidPlainly()
    {
        Connection c(QStringLiteral("x"));
        c.setDriver(Connection::driverFromName(QStringLiteral("qoci")));
        c.setParam(QStringLiteral("Database"), QStringLiteral("//nenhum-host:1521/KORVA"));
        c.setParam(QStringLiteral("User_Name"), QStringLiteral("u"));
        c.setParam(QStringLiteral("Password"), QStringLiteral("p"));
        try {
            c.open();
            QFAIL("connected");
        } catch (const DatabaseError& e) {
            // With the plugin present, open() still has to fail on the host, but with a different
            // message, so the text is checked only when the plugin is absent.
            if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
                QVERIFY2(e.message().contains(QStringLiteral("QOCI")), qPrintable(e.message()));
        }
        QVERIFY(!c.isOpen());
        // Set as Database and read as DATABASE: parameter names ignore case, and the value
        // survives the failed open.
        QCOMPARE(c.param(QStringLiteral("DATABASE")), QStringLiteral("//nenhum-host:1521/KORVA"));
    }

    void unknownDriverNameIsRefused()
    {
        Connection c(QStringLiteral("x"));
        c.setDriver(Driver::Odbc);
        c.setParam(QStringLiteral("ODBC_DRIVER"), QStringLiteral("NaoExiste"));
        c.setParam(QStringLiteral("Database"), file);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.open());
        QVERIFY(!c.isOpen());
        // Here the name itself is refused, before there is a connection to open.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Connection::driverFromName(QStringLiteral("Postgres")));
    }
};

QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_odbc.moc"
