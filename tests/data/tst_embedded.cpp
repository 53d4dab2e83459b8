// The embedded engine end to end: connecting to a server folder, the
// session preparation statements, parameters, types and the scratch table.
// Oracle's semantics of single statements: tst_oracle_conformance.
#include "Backend.h"
#include "ClientDataSet.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Query.h"
#include "EngineBackend.h"
#include "ServerChecks.h"
#include "ServerContract.h"
#include "ServerFiles.h"
#include "SqliteUtil.h"

#include <QDir>
#include <QSet>
#include <QThread>
#include <sqlite3.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace data;

namespace {
// Runs the embedded engine against a server folder that initTestCase builds in a temporary
// directory: a Connection opens the folder, Query objects send Oracle-style statements, and the
// tests compare rows, column types and ORA- messages. The shared folder holds two users and two
// KORVA_MAT.CAMARA rows that many counts rely on, so tests that damage files build folders of
// their own. Sessions come from connect(), or are set up by hand where parameters or afterConnect
// matter. RecordingSink takes rows straight from the backend where the order of delivery is what
// is being checked.
const QString kRolePassword = QStringLiteral("R0LEPASSWORD29CHARACTERSXYZ12");

// What a backend hands its sink, in the order it comes.
struct RecordingSink : RowSink {
    std::vector<QString> names;
    // Types arrive twice, before the first row and at the end. Both sets are kept, because a type
    // may be Unknown at first and settled only once the rows have been read.
    std::vector<SourceType> typesBeforeRows, typesAtFinish;
    std::vector<std::vector<QVariant>> rows;
    // Stays false when a run throws part way, which is how a test tells a complete result from a
    // broken one.
    bool finished = false;

    void columns(const std::vector<QString>& n, const std::vector<SourceType>& types) override
    {
        names = n;
        typesBeforeRows = types;
    }
    // The sink takes the row over by moving it, so the backend's vector must not be read
    // afterwards.
    void row(std::vector<QVariant>&& values) override { rows.push_back(std::move(values)); }
    void finish(const std::vector<SourceType>& types) override
    {
        typesAtFinish = types;
        finished = true;
    }
};

} // namespace

// The fixture shared by all tests in this class. The temporary directory is removed with the
// object, so everything the tests create must lie under it, and permissions taken away must be
// given back before the end.
class TestEmbedded : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Path of the shared server folder, set in initTestCase, which Qt Test runs before any test
    // function. Tests that change something here must undo it, as the lock and clock tests do.
    QString server;

    // Gives back an open session. A refused login throws DatabaseError out of open(), and the
    // unique_ptr frees the connection on the way. The default user is in lower case although it is
    // created as DEMO, so each call also relies on user names matching in any case. The caller
    // must keep the result alive as long as a Query points to it.
    std::unique_ptr<Connection> connect(const QString& user = QStringLiteral("demo"),
                                        const QString& password = QStringLiteral("demo123"))
    {
        auto c = std::make_unique<Connection>(QStringLiteral("OracleConnection"));
        c->setParam(QStringLiteral("Database"), server);
        c->setParam(QStringLiteral("User_Name"), user);
        c->setParam(QStringLiteral("Password"), password);
        c->open();
        return c;
    }

    // Returns the first cell of a one-row result. It opens the connection on demand, which the
    // reconnect tests use: calling it on a closed connection starts a new session. Failures of the
    // statement and a wrong row count both come out as DatabaseError.
    static QVariant scalar(Connection& c, const QString& sql)
    {
        Query q(&c);
        q.setSql(sql);
        q.open();
        // Checked before indexing, since rows()[0] on an empty result would be undefined.
        if (q.rows().size() != 1) throw DatabaseError(QStringLiteral("expected one row"));
        return q.rows()[0][0];
    }

    // For statements that return no rows; errors pass through as DatabaseError.
    static void exec(Connection& c, const QString& sql)
    {
        Query q(&c);
        q.setSql(sql);
        q.execSql();
    }

private slots:
    void initTestCase()
    {
        // Done before any connection is opened, so the tests below find the engine registered.
        embedded::registerEngine();
        QVERIFY(tmp.isValid());
        server = tmp.filePath(QStringLiteral("server"));
        // The company lists matter later: DEMO holds 1 and 2, so asking for 3 must be refused,
        // while OUTRO exists to give a second, separate session.
        embedded::createServer(server, {{QStringLiteral("DEMO"), QStringLiteral("demo123"), {1, 2}},
                                        {QStringLiteral("OUTRO"), QStringLiteral("outro123"), {1}}},
                               kRolePassword);
        // Written through the files directly, because a session may not write the plant's tables.
        // The rows differ in ATIVO, in the case of the first letter and in having a temperature;
        // the second leaves TEMPERATURA_ALVO null. Counts elsewhere expect exactly two rows with
        // one active, so adding a row here means changing those tests.
        embedded::openServerFiles(server)->exec(QStringLiteral(
            "INSERT INTO KORVA_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA, ATIVO, TEMPERATURA_ALVO) "
            "VALUES (1, 101, 7, 'Câmara Sete', 'C', 1, 0.5);"
            "INSERT INTO KORVA_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA, ATIVO) "
            "VALUES (2, 102, 8, 'câmara oito', 'C', 0);"));
    }

    void missingServerFolderIsNamedAndNothingCreated_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no folder") << QStringLiteral("nao_existe") << QStringLiteral("does not exist");
        QTest::newRow("folder without server") << QStringLiteral("vazia") << QStringLiteral("holds no SERVER.db");
        QTest::newRow("a file") << QStringLiteral("arquivo.db") << QStringLiteral("not a server folder");
        QTest::newRow("schema file missing") << QStringLiteral("sem_pec") << QStringLiteral("holds no KORVA_PEC.db");
    }
    // Prepares one kind of wrong folder per data row, then checks three things: the error names
    // the path and the reason, the connection stays closed, and the disk is as it was before the
    // attempt.
    void missingServerFolderIsNamedAndNothingCreated()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        const QString path = tmp.filePath(folder);
        if (folder == u"vazia") QVERIFY(QDir().mkpath(path));
        // Opening for writing is enough to create a file of zero bytes, and the size is compared
        // again at the end.
        if (folder == u"arquivo.db") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (folder == u"sem_pec") {
            // A complete server is made first and one file taken away, so the missing KORVA_PEC.db
            // is the only thing that can be refused.
            embedded::createServer(path, {{QStringLiteral("DEMO"), QStringLiteral("demo123"), {1}}}, kRolePassword);
            QVERIFY(QFile::remove(QDir(path).filePath(QStringLiteral("KORVA_PEC.db"))));
        }
        Connection c(QStringLiteral("x"));
        c.setParam(QStringLiteral("DATABASE"), path);
        c.setParam(QStringLiteral("User_Name"), QStringLiteral("demo"));
        c.setParam(QStringLiteral("Password"), QStringLiteral("demo123"));
        try {
            c.open();
            // QFAIL returns from the function, so the checks below are reached only through the
            // catch.
            QFAIL("connected");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        QVERIFY(!c.isOpen());
        // The parameter was set as "DATABASE" and is read as "database": names match in any case,
        // and a failed open keeps the values.
        QCOMPARE(c.param(QStringLiteral("database")), path);
        // SQLite creates a missing file when it opens one with its default flags, so a careless
        // connect would leave a new file behind. Each branch looks for that in its own way: folder
        // still empty, file still zero bytes, schema file still missing, folder still absent.
        if (folder == u"vazia") QVERIFY(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        else if (folder == u"arquivo.db") QCOMPARE(QFileInfo(path).size(), 0);
        else if (folder == u"sem_pec") QVERIFY(!QFileInfo::exists(QDir(path).filePath(QStringLiteral("KORVA_PEC.db"))));
        else QVERIFY(!QFileInfo::exists(path));
    }

    // A server file that is empty, cut short, no database, of another schema
    // version or unreadable is refused at connect, naming the file, instead
    // of failing later with "no such table".
    void badServerFileIsRefusedAtConnect_data()
    {
        QTest::addColumn<QString>("file");   // empty: the folder itself
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty catalogue") << "SERVER.db" << "empty" << "holds no server schema";
        QTest::newRow("empty schema file") << "KORVA_MAT.db" << "empty" << "holds no server schema";
        QTest::newRow("truncated schema file") << "KORVA_PEC.db" << "truncated" << "damaged";
        QTest::newRow("not a database") << "KORVA_FIS.db" << "text" << "damaged or not a database";
        // Built from kSchemaVersion so that raising the constant does not break the row. It does
        // need the constant to differ from 7.
        QTest::newRow("other schema version") << "KORVA_PCP.db" << "version" << QStringLiteral("schema version 7 where version %1").arg(embedded::kSchemaVersion);
        QTest::newRow("unreadable schema file") << "KORVA_MAT.db" << "unreadable" << "cannot be read";
        QTest::newRow("unreadable folder") << "" << "unreadable" << "cannot be read";
        QTest::newRow("folder others can write") << "" << "0777" << "users other than its owner can write into it";
        // Differs from the row above in the last digit only: with 0770 just the group may write,
        // and the message then names the group and the mode.
        QTest::newRow("folder its group can write") << "" << "0770" << "group may write (mode 0770)";
    }
    // Builds a sound server folder, damages one thing in it, tries to connect, restores the
    // permissions and only then checks the message. Since the folder was complete before, the
    // refusal can come only from the damage applied here.
    void badServerFileIsRefusedAtConnect()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        // Root reads files whatever their mode, so the unreadable rows would connect and fail for
        // the wrong reason.
        if (damage == u"unreadable" && geteuid() == 0)
            QSKIP("permissions do not keep root from reading");
        // The folder is named after the data row, for example "bad-empty-catalogue", so damage
        // done for one row cannot reach another.
        const QString folder = tmp.filePath(QStringLiteral("bad-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        embedded::createServer(folder, {{QStringLiteral("DEMO"), QStringLiteral("demo123"), {1}}}, kRolePassword);
        const QString path = file.isEmpty() ? folder : QDir(folder).filePath(file);
        if (damage == u"empty" || damage == u"text" || damage == u"truncated") {
            QFile f(path);
            // ReadWrite keeps the content; WriteOnly would cut the file to zero bytes and leave
            // nothing to halve.
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            if (damage == u"empty") QVERIFY(f.resize(0));
            if (damage == u"truncated") {
                // Guards the case itself. With more than 16384 bytes, half still leaves over 8192,
                // so the SQLite header at the start survives and the file fails as cut short, not
                // as empty.
                QVERIFY(size > 4 * 4096);
                QVERIFY(f.resize(size / 2));
            }
            // Writes 1500 bytes (15 times 100) from the start of the file. That replaces the
            // SQLite header, while any content beyond them stays.
            if (damage == u"text") QVERIFY(f.write(QByteArray("not a database\n").repeated(100)) > 0);
        } else if (damage == u"version") {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else if (damage == u"unreadable") {
            // Leaves only the owner's write right. On the folder row the same call acts on the
            // directory.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        } else if (damage == u"0777" || damage == u"0770") {
            // The owner keeps full access in both cases, so reading works and only the write right
            // of others can cause the refusal. These bits make 0770; the next line adds the rest
            // for 0777.
            QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
            if (damage == u"0777") mode |= QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
            QVERIFY(QFile::setPermissions(path, mode));
        }
        Connection c(QStringLiteral("x"));
        c.setParamList({QStringLiteral("Database=") + folder, QStringLiteral("User_Name=demo"), QStringLiteral("Password=demo123")});
        // The message is collected and checked later, not inside the catch: a failing check
        // returns from the function and would skip the restoring of permissions. If open()
        // succeeds the text stays empty and the checks below fail.
        QString message;
        try {
            c.open();
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        // Runs for every kind of damage. Without it the temporary directory could not list and
        // remove an unreadable folder.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The path must stand in quotes, and it is the folder's own path when no file name was
        // given.
        QVERIFY2(message.contains(u'"' + path + u'"'), qPrintable(message));
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY(!c.isOpen());
    }

    // A lock held by another program is named with its file, at connect and
    // during a statement, and the next request works once it is released.
    void lockedServerFileIsNamed_data()
    {
        QTest::addColumn<QString>("file");
        // Whether the session is opened before the lock is taken. If so the lock hits a statement,
        // otherwise it hits the connect.
        QTest::addColumn<bool>("connected");
        QTest::newRow("at connect") << "SERVER.db" << false;
        QTest::newRow("during a statement") << "KORVA_MAT.db" << true;
    }
    void lockedServerFileIsNamed()
    {
        QFETCH(QString, file);
        QFETCH(bool, connected);
        const QString path = QDir(server).filePath(file);
        // Must come before the lock for the second data row. For the first it stays null, because
        // connect() is the call that has to fail.
        std::unique_ptr<Connection> c = connected ? connect() : nullptr;
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        // An exclusive transaction takes its lock at once, without a write, so even the session's
        // plain read runs into it.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QString message;
        try {
            if (connected)
                scalar(*c, QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.CAMARA"));
            else
                c = connect();
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        // The lock is released before any check, since a failing check leaves the function and
        // would keep the file locked for the tests after it.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QVERIFY2(message.contains(QStringLiteral("The server file \"%1\" is in use by another program").arg(path)), qPrintable(message));
        // Only the first data row needs a new session. The second goes on with the same
        // connection, which shows that the error did not spoil it.
        if (!c) c = connect();
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.CAMARA")).toInt(), 2);
    }

    void wrongUserOrPasswordIsRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QStringLiteral("demo") << QStringLiteral("errada");
        QTest::newRow("unknown user") << QStringLiteral("ninguem") << QStringLiteral("demo123");
    }
    void wrongUserOrPasswordIsRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        Connection c(QStringLiteral("x"));
        // Four parameters are set, and all four must still be there after the refusal, so a caller
        // can correct the password and open again.
        c.setParamList({QStringLiteral("Database=") + server, QStringLiteral("User_Name=") + user,
                        QStringLiteral("Password=") + password, QStringLiteral("DEFAULT COMPANY=1")});
        bool afterConnectRan = false;
        // The hook sends session statements, so it must not run for a login that was refused.
        c.afterConnect = [&](Connection&) { afterConnectRan = true; };
        try {
            c.open();
            QFAIL("connected");
        } catch (const DatabaseError& e) {
            // Both data rows expect the same code, so the error does not tell an unknown user from
            // a wrong password.
            QVERIFY2(e.message().startsWith(QStringLiteral("ORA-01017")), qPrintable(e.message()));
        }
        QVERIFY(!c.isOpen());
        QVERIFY(!afterConnectRan);
        QCOMPARE(c.paramList().size(), 4);
        QCOMPARE(c.param(QStringLiteral("default company")), QStringLiteral("1"));
    }

    // A session holds the module's role: it reads the plant's tables, views and
    // functions and writes its scratch table; everything else is refused with
    // Oracle's error naming the object, and nothing changes.
    void privilegesOfASession_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");   // the first cell, "OK", or "ORA-nnnnn" and what the message names
        // Lies beside the server folder, not in it. The ATTACH and VACUUM INTO rows name it, and
        // the last check makes sure it was not created.
        const QString outside = tmp.filePath(QStringLiteral("fora.db"));
        QTest::newRow("a plant table") << "SELECT COUNT(*) FROM KORVA_MAT.CAMARA" << "2";
        QTest::newRow("a view") << "SELECT COUNT(*) FROM KORVA_PEC.V_DESCRICAO_PONTO_CONTROLE" << "0";
        // The function may read the grants although the session may not select from their table,
        // as the rows on SRV_USER_COMPANY show.
        QTest::newRow("a function reading the grants") << "SELECT KORVA.PERMISSAO_EMPRESA(2) FROM DUAL" << "1";
        QTest::newRow("scratch insert") << "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (77, 1)" << "OK";
        // Each data row has a session of its own and scratch rows are private to a session, so
        // this update and the delete below find no row. "OK" says that they were permitted, not
        // that they changed something.
        QTest::newRow("scratch update") << "UPDATE KORVA.CLAUSULA_IN SET NUMERO = 2 WHERE CHAVE = 77" << "OK";
        QTest::newRow("scratch delete") << "DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 77" << "OK";
        QTest::newRow("a granted company") << "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;" << "OK";
        QTest::newRow("no company") << "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(NULL); END;" << "OK";
        QTest::newRow("a company not granted") << "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(3); END;" << "ORA-01031 company 3 is not granted to DEMO";
        // Catalogue tables answer as if they did not exist (ORA-00942), even for writes, whereas
        // the plant's tables answer with missing rights (ORA-01031).
        QTest::newRow("password hashes") << "SELECT PASSWORD_SALT, PASSWORD_HASH FROM SRV_USER" << "ORA-00942 SRV_USER";
        QTest::newRow("grants, qualified") << "SELECT * FROM main.SRV_USER_COMPANY" << "ORA-00942 SRV_USER_COMPANY";
        QTest::newRow("the catalogue's schema") << "SELECT COUNT(*) FROM sqlite_master" << "ORA-00942 sqlite_master";
        QTest::newRow("unlock a user") << "UPDATE SRV_USER SET LOCKED = 0" << "ORA-00942 SRV_USER";
        QTest::newRow("grant a company") << "INSERT INTO SRV_USER_COMPANY (USER_NAME, CODIGO_EMPRESA) VALUES ('DEMO', 3)" << "ORA-00942 SRV_USER_COMPANY";
        QTest::newRow("write a plant table") << "UPDATE KORVA_MAT.CAMARA SET ATIVO = 1" << "ORA-01031 KORVA_MAT.CAMARA";
        QTest::newRow("delete from a plant table") << "DELETE KORVA_PEC.LOTE_ABATE WHERE 1 = 1" << "ORA-01031 KORVA_PEC.LOTE_ABATE";
        QTest::newRow("write DUAL") << "UPDATE KORVA.DUAL SET DUMMY = 'Y'" << "ORA-01031 KORVA.DUAL";
        QTest::newRow("drop a table") << "DROP TABLE KORVA_MAT.CAMARA" << "ORA-01031 DROP TABLE KORVA_MAT.CAMARA";
        QTest::newRow("create a table") << "CREATE TABLE KORVA.X (A NUMBER)" << "ORA-01031 CREATE TABLE KORVA.X";
        QTest::newRow("create an index") << "CREATE INDEX KORVA_MAT.I ON CAMARA (ATIVO)" << "ORA-01031 CREATE INDEX KORVA_MAT.I";
        QTest::newRow("writable_schema") << "PRAGMA writable_schema = 1" << "ORA-01031 PRAGMA";
        QTest::newRow("a pragma that reads") << "PRAGMA table_info(CAMARA)" << "ORA-01031 PRAGMA";
        QTest::newRow("attach a file") << QStringLiteral("ATTACH DATABASE '%1' AS FORA").arg(outside) << "ORA-01031 ATTACH DATABASE";
        QTest::newRow("vacuum into a file") << QStringLiteral("VACUUM INTO '%1'").arg(outside) << "ORA-01031 VACUUM INTO";
        QTest::newRow("vacuum") << "VACUUM" << "ORA-01031 VACUUM";
        QTest::newRow("detach a schema") << "DETACH DATABASE KORVA_PEC" << "ORA-01031 DETACH DATABASE KORVA_PEC";
        QTest::newRow("analyze") << "ANALYZE" << "ORA-01031 ANALYZE";
    }
    // Runs one statement in a fresh session and turns the outcome into text: the first cell, "OK"
    // or the error message. Whatever the outcome, it then checks with the same session that the
    // shared data is unchanged.
    void privilegesOfASession()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        auto c = connect();
        QString result;
        try {
            Query q(c.get());
            q.setSql(sql);
            if (sql.startsWith(QLatin1String("SELECT"))) {
                q.open();
                result = q.rows().at(0).at(0).toString();
            } else {
                q.execSql();
                result = QStringLiteral("OK");
            }
        } catch (const DatabaseError& e) {
            result = e.message();
        }
        if (expected.startsWith(QLatin1String("ORA-"))) {
            // Splits the expectation at its first space. "ORA-01031 KORVA.DUAL" asks for a message
            // that starts with "ORA-01031:" and contains "KORVA.DUAL" somewhere, in any case.
            QVERIFY2(result.startsWith(expected.section(u' ', 0, 0) + u':'), qPrintable(result));
            QVERIFY2(result.contains(expected.section(u' ', 1), Qt::CaseInsensitive), qPrintable(result));
        } else {
            QCOMPARE(result, expected);
        }
        // Nothing changed: the plant's rows, the grants, and no file outside the folder.
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.CAMARA WHERE ATIVO = 1")).toInt(), 1);
        // Still 0, so the row that tries to insert a grant for company 3 had no effect.
        QCOMPARE(scalar(*c, QStringLiteral("SELECT KORVA.PERMISSAO_EMPRESA(3) FROM DUAL")).toInt(), 0);
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("fora.db"))));
    }

    // Follows a session through its whole start: the first query opens the connection,
    // afterConnect prepares it, and a changed parameter closes it so that the next query prepares
    // a new one.
    void sessionPreparationAndParameterChangeReconnects()
    {
        Connection c(QStringLiteral("OracleConnection"));
        c.setParam(QStringLiteral("Database"), server);
        c.setParam(QStringLiteral("User_Name"), QStringLiteral("demo"));
        c.setParam(QStringLiteral("Password"), QStringLiteral("demo123"));
        c.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("2"));
        int connects = 0;
        // Runs at each opening, on the connection just opened. The queries inside it therefore
        // find it open and do not start another connect.
        c.afterConnect = [&](Connection& conn) {
            ++connects;
            Query q(&conn);
            q.setSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + kRolePassword);
            q.execSql();
            q.setSql(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
            q.execSql();
            q.setSql(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
            // The company is kept as text in the parameters. It is read at each connect, so a
            // later change takes effect with the next session.
            q.paramByName(QStringLiteral("empresa")).setAsFloat(conn.param(QStringLiteral("default company")).toDouble());
            q.execSql();
        };
        // Opening on demand: the first query connects.
        QCOMPARE(scalar(c, QStringLiteral("SELECT KORVA.PKG_KORVA.GET_EMPRESA FROM DUAL")).toDouble(), 2.0);
        // These flags belong to the server's session, so they show that the two statements had an
        // effect there and were not just accepted.
        QVERIFY(embedded::serverSession(c)->roleEnabled);
        QVERIFY(embedded::serverSession(c)->nlsApplied);
        // Setting a value closes the connection at once but does not open it again; the next query
        // does that.
        c.setParam(QStringLiteral("default company"), QStringLiteral("1"));
        QVERIFY(!c.isOpen());
        QCOMPARE(scalar(c, QStringLiteral("select korva.pkg_korva.get_empresa() from dual")).toDouble(), 1.0);
        // One connect on demand and one after the change. A higher count would mean that queries
        // reconnect without need.
        QCOMPARE(connects, 2);
    }

    void closeReleasesTheServerFiles()
    {
        // Counts this process's open descriptors whose link target begins with the server folder.
        // The canonical path is needed because /proc shows resolved targets, which would not match
        // if the temporary directory is reached through a link.
        const auto openFiles = [this] {
            int n = 0;
            for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
                if (fd.symLinkTarget().startsWith(QFileInfo(server).canonicalFilePath())) ++n;
            return n;
        };
        if (!QFileInfo::exists(QStringLiteral("/proc/self/fd"))) QSKIP("no /proc here");
        // A baseline, not an assumed zero: what was already open before connect() does not count
        // against close().
        const int before = openFiles();
        auto c = connect();
        // A server routine prepares its statements on first use.
        QVERIFY(!scalar(*c, QStringLiteral("SELECT KORVA.PERMISSAO_EMPRESA(1) FROM DUAL")).isNull());
        QVERIFY(openFiles() > before);
        c->close();
        // SQLite keeps a database's files open while a statement on it is not finalized. Getting
        // back to the baseline therefore shows that the routine's own statements were released
        // too.
        QCOMPARE(openFiles(), before);
    }

    void wrongRolePasswordKeepsTheSecretAndTheConnection()
    {
        auto c = connect();
        Query q(c.get());
        q.setSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY SENHAERRADA123"));
        try {
            q.execSql();
            QFAIL("role enabled");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("ORA-01979")), qPrintable(e.message()));
            // The statement text carries the password, so an error that quoted the statement would
            // give it away to whoever sees the message.
            QVERIFY(!e.message().contains(QStringLiteral("SENHAERRADA123")));
        }
        // A refused role is an error of one statement: the session goes on, without the role.
        QVERIFY(c->isOpen());
        QVERIFY(!embedded::serverSession(*c)->roleEnabled);
    }

    void upperLikeFindsAccentedText()
    {
        // What the search dialogs send for "Maiúsculas" with "Contendo".
        auto c = connect();
        Query q(c.get());
        // The search condition is appended outside the sub-select, so the quoted alias must be
        // known there. The added ATIVO = 0 leaves out "Câmara Sete", which would match the text as
        // well.
        q.setSql(QStringLiteral("SELECT T.*  FROM (\nselect 0 SEL, c.codigo_camara \"Código\", c.descricao \"Descrição\", c.ativo from KORVA_MAT.CAMARA c\n) T \n"
                                "/* Clausula WHERE */\nWHERE Upper(\"Descrição\") LIKE :valor\n/* Clausula ORDER BY */\n AND ATIVO = 0 "));
        // SQLite's built-in upper() folds only ASCII letters and would give "CâMARA OITO", which
        // does not match. The row is found only if the engine also folds the accented letter.
        q.paramByName(QStringLiteral("VALOR")).setAsString(QStringLiteral("%CÂMARA%"));
        q.open();
        QCOMPARE(q.rows().size(), size_t(1));
        // A quoted alias keeps its spelling, while the unquoted column two lines below comes back
        // in capitals.
        QCOMPARE(q.fieldDefs()[2].name, QStringLiteral("Descrição"));
        QCOMPARE(q.rows()[0][2].toString(), QStringLiteral("câmara oito"));
        QCOMPARE(q.fieldDefs()[3].name, QStringLiteral("ATIVO"));
    }

    // The lot, order and destination keys are the files' row ids; read
    // through the engine they keep their Oracle type, and joins seek them by row id.
    void rowIdKeysKeepTheirOracleType()
    {
        auto c = connect();
        Query q(c.get());
        q.setSql(QStringLiteral("select l.id_lote_abate, l.sequencia, oc.id_ordem_compra_gado, da.id_destino_abate "
                                "from korva_pec.lote_abate l join korva_pec.ordem_compra_gado oc "
                                "on oc.id_ordem_compra_gado = l.id_ordem_compra_gado "
                                "join korva_pec.destino_abate da on da.id_destino_abate = l.id_destino_abate"));
        q.open();
        const auto& f = q.fieldDefs();
        QCOMPARE(f.size(), size_t(4));
        // The three keys are columns 0, 2 and 3. An SQLite row id is a 64-bit integer, so the type
        // and the precision of 10 must come from the declared Oracle column, not from the storage.
        for (int i : {0, 2, 3}) {
            QCOMPARE(f[size_t(i)].type, FieldType::Int32);
            QCOMPARE(f[size_t(i)].precision, 10);
        }
        QCOMPARE(f[1].type, FieldType::Int32);
        auto files = embedded::openServerFiles(server);
        // Each entry holds the table and the start of its condition; adding " = 1" gives, for
        // instance, "LOTE_ABATE WHERE ID_LOTE_ABATE = 1".
        for (const char* key : {"LOTE_ABATE WHERE ID_LOTE_ABATE", "ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO",
                                "DESTINO_ABATE WHERE ID_DESTINO_ABATE"}) {
            const QByteArray explain = "EXPLAIN QUERY PLAN SELECT * FROM KORVA_PEC." + QByteArray(key) + " = 1";
            embedded::sql::Stmt plan(files->handle(), explain.constData());
            QVERIFY(plan.step());
            // Column 3 of the plan is its readable detail. SQLite writes "INTEGER PRIMARY KEY"
            // there when it seeks by row id, and a full scan would not show it.
            QVERIFY2(plan.text(3).contains(QLatin1String("INTEGER PRIMARY KEY")), qPrintable(plan.text(3)));
        }
    }

    // Takes one query with plain columns, a concatenation and a window count, and checks names and
    // types by position. The select list and the indexes below must change together.
    void columnsComeBackUpperCaseAndTyped()
    {
        auto c = connect();
        Query q(c.get());
        q.setSql(QStringLiteral("select c.id_camara, c.numero_camara, c.descricao, c.temperatura_alvo, c.ativo, "
                                "c.numero_camara||' - '||c.descricao camara, count(1) over() total "
                                "from korva_mat.camara c order by c.id_camara"));
        q.open();
        const auto& f = q.fieldDefs();
        QStringList names;
        for (const FieldDef& d : f) names << d.name;
        QCOMPARE(names, (QStringList{QStringLiteral("ID_CAMARA"), QStringLiteral("NUMERO_CAMARA"), QStringLiteral("DESCRICAO"),
                                     QStringLiteral("TEMPERATURA_ALVO"), QStringLiteral("ATIVO"), QStringLiteral("CAMARA"),
                                     QStringLiteral("TOTAL")}));
        QCOMPARE(f[0].type, FieldType::Int32);
        // Numbers get the smallest field type that fits the declared column, so the three numeric
        // columns here differ: Int32, Int16 and SByte.
        QCOMPARE(f[1].type, FieldType::Int16);
        QCOMPARE(f[2].type, FieldType::String);
        QCOMPARE(f[2].size, 60);
        QCOMPARE(f[3].type, FieldType::Double);
        QCOMPARE(f[4].type, FieldType::SByte);
        QCOMPARE(f[5].type, FieldType::String);
        QCOMPARE(q.rows()[0][5].toString(), QStringLiteral("7 - Câmara Sete"));
        // count(1) over() puts the total on every row, so the second row also says 2.
        QCOMPARE(q.rows()[1][6].toInt(), 2);
        // The fixture inserts the second row without a temperature; the column is still typed as
        // Double.
        QVERIFY(q.rows()[1][3].isNull());
    }

    void rowidComesBackAsOracleNamesIt()
    {
        auto c = connect();
        Query q(c.get());
        // Here the row id is selected inside a sub-select and passed on by the star, so it needs a
        // name that survives the outer query.
        q.setSql(QStringLiteral("SELECT * FROM (\nselect x.rowid, x.descricao from korva_mat.camara x\n)\n/* Clausula WHERE */\n"
                                "/* Clausula ORDER BY */\nORDER BY \"DESCRICAO\""));
        q.open();
        QCOMPARE(q.fieldDefs()[0].name, QStringLiteral("ROWID"));
        QCOMPARE(q.rows().size(), size_t(2));
        QVERIFY(!q.rows()[0][0].isNull());
    }

    void parametersByNameAnyCase()
    {
        auto c = connect();
        Query q(c.get());
        q.setSql(QStringLiteral("SELECT DESCRICAO FROM KORVA_MAT.CAMARA /* :fantasma */ WHERE CODIGO_CAMARA = :Codigo OR ID_CAMARA = :CODIGO -- :outro\n"));
        // Names inside comments are not parameters, so :fantasma and :outro do not count, and
        // :Codigo and :CODIGO are one. The list is ready before the query is opened.
        QCOMPARE(q.params().size(), size_t(1));
        q.paramByName(QStringLiteral("codigo")).setAsInteger(102);
        q.open();
        // The one value fills both places. 102 matches a CODIGO_CAMARA but no ID_CAMARA, so a
        // single row comes back.
        QCOMPARE(q.rows().size(), size_t(1));
        QCOMPARE(q.rows()[0][0].toString(), QStringLiteral("câmara oito"));
        // A leading colon is accepted in the lookup, and the case does not matter.
        QVERIFY(q.findParam(QStringLiteral(":CoDiGo")) != nullptr);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.paramByName(QStringLiteral("fantasma")));
    }

    void unboundParameterIsAnError()
    {
        auto c = connect();
        Query q(c.get());
        q.setSql(QStringLiteral("SELECT 1 FROM DUAL WHERE 1 = :um OR 2 = :dois"));
        q.paramByName(QStringLiteral("UM")).setAsInteger(1);
        try {
            q.open();
            QFAIL("ran with a parameter never bound");
        } catch (const DatabaseError& e) {
            // The message names the parameter that lacks a value, not the one already bound, and
            // spells it as in the statement.
            QCOMPARE(e.message(), QStringLiteral("Parameter 'dois' has no value"));
        }
        // Null counts as a value once it is set. 2 = NULL is not true, but 1 = 1 is, so the row
        // still comes.
        q.paramByName(QStringLiteral("dois")).setNull();
        q.open();
        QCOMPARE(q.rows().size(), size_t(1));
    }

    void driverMessageReachesTheCaller()
    {
        auto c = connect();
        try {
            scalar(*c, QStringLiteral("SELECT X FROM KORVA_PEC.NAO_EXISTE"));
            QFAIL("ran");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("ORA-00942: table or view does not exist")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("KORVA_PEC.NAO_EXISTE")), qPrintable(e.message()));
        }
        try {
            // The (+) mark inside an OR is refused by Oracle itself, so the engine has to report
            // it and not run some other join.
            scalar(*c, QStringLiteral("SELECT 1 FROM KORVA_MAT.CAMARA C, KORVA_MAT.ENDERECO_ALMOXARIFADO E "
                                      "WHERE C.ID_CAMARA = E.ID_CAMARA(+) OR E.ATIVO(+) = 1"));
            QFAIL("ran");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("ORA-01719")), qPrintable(e.message()));
        }
    }

    void unknownQuotedNameIsAnError_data()
    {
        QTest::addColumn<QString>("name");
        // The column is called "Descrição", so this name lacks the accents.
        QTest::newRow("misspelt") << QStringLiteral("\"Descricao\"");
        QTest::newRow("empty") << QStringLiteral("\"\"");
    }
    void unknownQuotedNameIsAnError()
    {
        // What a search on a field that is not there sends: it must fail, not compare a text.
        QFETCH(QString, name);
        auto c = connect();
        Query q(c.get());
        q.setSql(QStringLiteral("SELECT * FROM (\nselect c.descricao \"Descrição\" from korva_mat.camara c\n)\n/* Clausula WHERE */\nWHERE Upper(")
                 + name + QStringLiteral(") LIKE :valor\n/* Clausula ORDER BY */\n"));
        // SQLite may take an unknown name in double quotes as a text. With the pattern % such a
        // text would match and both rows would come back as if the search had worked.
        q.paramByName(QStringLiteral("valor")).setAsString(QStringLiteral("%"));
        try {
            q.open();
            QFAIL("ran");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("ORA-00904: ")), qPrintable(e.message()));
        }
    }

    void scratchTableIsPrivateAndKeptAcrossCommits()
    {
        auto a = connect();
        auto b = connect(QStringLiteral("outro"), QStringLiteral("outro123"));
        // Each call builds a new query on the given session. A failing QCOMPARE returns from the
        // lambda only, so the test would go on, already marked as failed.
        const auto insert = [](Connection& c, int key, int value) {
            Query q(&c);
            q.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"));
            q.paramByName(QStringLiteral("CHAVE")).setAsInteger(key);
            q.paramByName(QStringLiteral("DADOS")).setAsInteger(value);
            q.execSql();
            QCOMPARE(q.rowsAffected(), 1);
        };
        insert(*a, 1, 101);
        insert(*a, 1, 102);
        insert(*a, 1, 102);
        // Uses the same key as the other session on purpose: if the table were shared, 999 would
        // turn up in the first session's list.
        insert(*b, 1, 999);
        // WM_CONCAT over no rows gives null, which NVL turns into <Todas>. That text is therefore
        // the sign of an empty scratch table. Duplicates stay in the list, as in "101,102,102".
        const QString filtro = QStringLiteral("SELECT NVL(SUBSTR((SELECT TO_CHAR(WM_CONCAT(NUMERO)) FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1), 1, 160), '<Todas>') DescricaofiltroCamara FROM DUAL");
        QCOMPARE(scalar(*a, filtro).toString(), QStringLiteral("101,102,102"));
        QCOMPARE(scalar(*b, filtro).toString(), QStringLiteral("999"));

        Query del(b.get());
        del.setSql(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"));
        del.paramByName(QStringLiteral("Chave")).setAsInteger(1);
        del.execSql();
        QCOMPARE(del.rowsAffected(), 1);
        QCOMPARE(scalar(*b, filtro).toString(), QStringLiteral("<Todas>"));
        // The other session deleted key 1 as well, and these rows must not have gone with it.
        QCOMPARE(scalar(*a, filtro).toString(), QStringLiteral("101,102,102"));
        // The IN-list sub-select the report uses.
        QCOMPARE(scalar(*a, QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.CAMARA C WHERE C.CODIGO_CAMARA IN "
                                           "(SELECT NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)")).toInt(), 2);
        // A reconnect is a new session: its scratch rows are gone.
        a->close();
        // scalar() opens the closed connection again, so this already runs in the new session.
        QCOMPARE(scalar(*a, filtro).toString(), QStringLiteral("<Todas>"));
    }

    void datesBoundAndReadAsDateTimes()
    {
        auto c = connect();
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 15, 16));
        Query ins(c.get());
        ins.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"));
        ins.paramByName(QStringLiteral("chave")).setAsInteger(7);
        ins.paramByName(QStringLiteral("dados")).setAsDateTime(when);
        ins.execSql();
        Query q(c.get());
        // TO_DATE without a format reads day first, so the bound is 4 March and the row of 5 March
        // passes. Read month first it would be 3 April, and no row would come back.
        q.setSql(QStringLiteral("SELECT DATA, NVL(DATA, SYSDATE) D2, TO_CHAR(DATA, 'DD/MM/YYYY') TXT FROM KORVA.CLAUSULA_IN "
                                "WHERE CHAVE = 7 AND DATA = :quando AND DATA > TO_DATE('04/03/2024')"));
        q.paramByName(QStringLiteral("QUANDO")).setAsDateTime(when);
        q.open();
        QCOMPARE(q.rows().size(), size_t(1));
        QCOMPARE(q.fieldDefs()[0].type, FieldType::DateTimeStamp);
        QCOMPARE(q.rows()[0][0].toDateTime(), when);
        // The result of NVL is an expression, not a table column, yet it must keep the date type.
        QCOMPARE(q.fieldDefs()[1].type, FieldType::DateTimeStamp);
        QCOMPARE(q.rows()[0][1].toDateTime(), when);
        QCOMPARE(q.rows()[0][2].toString(), QStringLiteral("05/03/2024"));
    }

    void dateTextComparedWithAColumn()
    {
        // Oracle reads the text through the session's date format for a DATE column only.
        auto c = connect();
        // The same text goes into a date and a text column, so the comparisons below differ only
        // in the column they use.
        exec(*c, QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, DATA, CARACTER) VALUES (8, TO_DATE('05/03/2026'), '05/03/2026')"));
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8 AND DATA = '05/03/2026'")).toInt(), 1);
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8 AND DATA > '04/03/2026'")).toInt(), 1);
        // The negative case: the text is really compared as a date, and not just accepted.
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8 AND DATA = '06/03/2026'")).toInt(), 0);
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8 AND CARACTER = '05/03/2026'")).toInt(), 1);
    }

    void serverClockFollowsTheServerSetting()
    {
        embedded::setServerSetting(server, QStringLiteral("CLOCK_OFFSET_DAYS"), QStringLiteral("2"));
        auto c = connect();
        // Put back at once so that later sessions run on the normal clock. The open session must
        // go on with the two days it took when it connected.
        embedded::setServerSetting(server, QStringLiteral("CLOCK_OFFSET_DAYS"), QStringLiteral("0"));
        Query q(c.get());
        q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        q.open();
        QCOMPARE(q.fieldDefs()[0].name, QStringLiteral("Data"));
        QCOMPARE(q.fieldDefs()[0].type, FieldType::DateTimeStamp);
        // Counts whole days from the local date to the date the server reported, without looking
        // at the time.
        const qint64 days = QDate::currentDate().daysTo(q.rows()[0][0].toDateTime().date());
        QVERIFY2(days >= 1 && days <= 3, qPrintable(QString::number(days)));   // two days ahead, midnight aside
    }

    void sysdateIsOneInstantPerStatement()
    {
        auto c = connect();
        // A function that takes 400 ms per row, so the statement spans more than a second.
        sqlite3_create_function_v2(embedded::sqliteHandle(*c), "LENTO", 0, SQLITE_UTF8, nullptr,
                                   [](sqlite3_context* ctx, int, sqlite3_value**) {
                                       QThread::msleep(400);
                                       sqlite3_result_null(ctx);
                                   }, nullptr, nullptr, nullptr);
        Query q(c.get());
        // Two rows of CAMARA and one of DUAL make three calls of 400 ms, 1200 ms in all. SYSDATE
        // stands on both sides of the slow call and in both branches, so a clock read anew for a
        // row, a column or a branch would show.
        q.setSql(QStringLiteral("SELECT SYSDATE A, LENTO() X, SYSDATE B FROM KORVA_MAT.CAMARA "
                                "UNION ALL SELECT SYSDATE, LENTO(), SYSDATE FROM DUAL"));
        q.open();
        QCOMPARE(q.rows().size(), size_t(3));
        // Six values go into the set, and only identical ones leave it with a single member.
        QSet<QString> instants;
        for (const auto& row : q.rows()) instants << row[0].toString() << row[2].toString();
        QCOMPARE(instants.size(), 1);
    }

    // A column with a type before the first row is read has it from the
    // server (a table's) or the statement (an expression Oracle types); a
    // text expression's width and a server routine's type come after the last.
    void columnTypesBeforeTheRowsAndAfter()
    {
        auto c = connect();
        const QString sql = QStringLiteral("SELECT c.descricao, c.descricao || '!' grito, SYSDATE agora, "
                                           "KORVA.PKG_KORVA.GET_EMPRESA empresa FROM korva_mat.camara c");
        const sql::ParameterScan scan = sql::cachedParameterScan(sql);
        const std::vector<Param> none;
        RecordingSink sink;
        // Calls the backend without a Query in between, so the sink sees the types exactly when
        // the backend hands them over.
        c->backend()->run(Statement{sql, scan, none}, &sink);
        QCOMPARE(sink.names, (std::vector<QString>{QStringLiteral("DESCRICAO"), QStringLiteral("GRITO"),
                                                   QStringLiteral("AGORA"), QStringLiteral("EMPRESA")}));
        QVERIFY(sink.finished);
        QCOMPARE(sink.rows.size(), size_t(2));
        QCOMPARE(sink.typesBeforeRows[0].type, FieldType::String);
        QCOMPARE(sink.typesBeforeRows[0].size, 60);
        QCOMPARE(sink.typesBeforeRows[1].type, FieldType::Unknown);
        QCOMPARE(sink.typesBeforeRows[2].type, FieldType::DateTime);
        QCOMPARE(sink.typesBeforeRows[3].type, FieldType::Unknown);
        QCOMPARE(sink.typesAtFinish[0].size, 60);
        QCOMPARE(sink.typesAtFinish[1].type, FieldType::String);
        // The width is counted in characters over the rows read: "Câmara Sete!" has 12, although
        // it takes 13 bytes in UTF-8.
        QCOMPARE(sink.typesAtFinish[1].size, int(QStringLiteral("Câmara Sete!").size()));
        QCOMPARE(sink.typesAtFinish[2].type, FieldType::DateTime);
        QCOMPARE(sink.typesAtFinish[3].type, FieldType::Double);
    }

    // Rows reach the caller as they are fetched; a failure on a later row
    // ends the statement with the error and leaves the query holding nothing.
    void failureWhileFetchingLeavesNoHalfResult()
    {
        auto c = connect();
        // The rows give 12 / -2 = -6 and 12 / -1 = -12; the third divides by zero, so the fourth
        // is not reached.
        const QString failing = QStringLiteral("SELECT N, 12 / (N - 3) Q FROM (SELECT 1 N FROM DUAL UNION ALL SELECT 2 FROM DUAL "
                                               "UNION ALL SELECT 3 FROM DUAL UNION ALL SELECT 4 FROM DUAL)");
        const sql::ParameterScan scan = sql::cachedParameterScan(failing);
        const std::vector<Param> none;
        RecordingSink sink;
        try {
            c->backend()->run(Statement{failing, scan, none}, &sink);
            QFAIL("divided by zero");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("ORA-01476")), qPrintable(e.message()));
        }
        // A sink keeps the rows it was given before the error, so whoever writes one must rely on
        // finish() to know that the result is complete.
        QCOMPARE(sink.rows.size(), size_t(2));
        QCOMPARE(sink.rows[1][1].toInt(), -12);
        QVERIFY(!sink.finished);

        Query q(c.get());
        q.setSql(failing);
        // Unlike the bare sink, the Query clears what it had already received, columns included.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
        QVERIFY(!q.isActive());
        QVERIFY(q.rows().empty());
        QVERIFY(q.fieldDefs().empty());
        // The session goes on.
        QCOMPARE(scalar(*c, QStringLiteral("SELECT 12 / (4 - 3) FROM DUAL")).toInt(), 12);
    }

    // A statement is prepared once and run again with other values; one that
    // failed runs again, and one run again while its rows are still being read
    // (from the caller's sink) gets a statement of its own.
    void statementRunAgainKeepsEachRunApart()
    {
        auto c = connect();
        const QString sql = QStringLiteral("SELECT N, 12 / (N - :D) Q FROM (SELECT 1 N FROM DUAL UNION ALL SELECT 2 FROM DUAL "
                                           "UNION ALL SELECT 3 FROM DUAL)");
        const sql::ParameterScan scan = sql::cachedParameterScan(sql);
        // Builds the parameter list through a Query without a connection: setSql finds the names
        // and setValue fills them, and nothing is sent.
        const auto withD = [&sql](int d) {
            Query q(nullptr);
            q.setSql(sql);
            q.paramByName(QStringLiteral("D")).setValue(d);
            return q.params();
        };
        RecordingSink failed;
        // With 2 the second row divides by zero, so the prepared statement is left part way
        // through its rows.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c->backend()->run(Statement{sql, scan, withD(2)}, &failed));
        RecordingSink again;
        // The same text again, now with 0. If the failed run had not been reset, rows or the old
        // value would be carried over; the last row must give 12 / 3 = 4.
        c->backend()->run(Statement{sql, scan, withD(0)}, &again);
        QVERIFY(again.finished);
        QCOMPARE(again.rows.size(), size_t(3));
        QCOMPARE(again.rows[2][1].toInt(), 4);

        // The same text again from inside the first run's rows.
        struct Nested : RecordingSink {
            std::function<void()> inner;
            void row(std::vector<QVariant>&& values) override
            {
                // The list is empty only while the first row is being delivered, because the row
                // is stored after this call. So the inner run happens once, in the middle of the
                // outer one.
                if (rows.empty() && inner)
                    inner();
                RecordingSink::row(std::move(values));
            }
        } outer;
        RecordingSink inner;
        // With -1 the divisors are 2, 3 and 4, giving 6, 4 and 3, while the outer run gives 12, 6
        // and 4. A mix-up of the two would show in the first and last rows.
        outer.inner = [&] { c->backend()->run(Statement{sql, scan, withD(-1)}, &inner); };
        c->backend()->run(Statement{sql, scan, withD(0)}, &outer);
        QCOMPARE(outer.rows.size(), size_t(3));
        QCOMPARE(inner.rows.size(), size_t(3));
        QCOMPARE(outer.rows[0][1].toInt(), 12);
        QCOMPARE(inner.rows[0][1].toInt(), 6);
        QCOMPARE(outer.rows[2][1].toInt(), 4);
        QCOMPARE(inner.rows[2][1].toInt(), 3);
    }

    void clientDataSetOverAQuery()
    {
        auto c = connect();
        Query q(c.get());
        q.setSql(QStringLiteral("select c.codigo_camara \"Código\", c.descricao from korva_mat.camara c order by 1"));
        ClientDataSet cds;
        // The dataset is given a pointer to the query. Declared after it, the dataset is destroyed
        // first.
        cds.setQuery(&q);
        cds.open();
        QCOMPARE(cds.recordCount(), 2);
        // The case-blind search has to fold the accented letter too: "CÂMARA OITO" finds "câmara
        // oito".
        QVERIFY(cds.locate({QStringLiteral("DESCRICAO")}, {QStringLiteral("CÂMARA OITO")}, true));
        QCOMPARE(cds.fieldByName(QStringLiteral("código")).asInteger(), 102);
    }

    // Branches that differ only in EXISTS against NOT EXISTS run as one where
    // the query orders the rows; either way each row comes once, with its
    // own branch's values, and the columns keep their names and types.
    void complementaryBranchesGiveTheSameRows()
    {
        auto c = connect();
        // Put into both branches through %1, so EXISTS and NOT EXISTS test the same condition and
        // each row belongs to exactly one branch.
        const QString active = QStringLiteral("(SELECT 1 FROM KORVA_MAT.CAMARA X WHERE X.ID_CAMARA = C.ID_CAMARA AND X.ATIVO = 1)");
        const QString compound = QStringLiteral("SELECT T.* FROM (SELECT C.CODIGO_CAMARA, 'ATIVA' SITUACAO, 1 N, C.TEMPERATURA_ALVO T "
                                                "FROM KORVA_MAT.CAMARA C WHERE C.TIPO_CAMARA = 'C' AND EXISTS %1 "
                                                "UNION ALL SELECT C.CODIGO_CAMARA, 'INATIVA' SITUACAO, 2 N, C.TEMPERATURA_ALVO T "
                                                "FROM KORVA_MAT.CAMARA C WHERE C.TIPO_CAMARA = 'C' AND NOT EXISTS %1) T %2")
                                     .arg(active);
        Query once(c.get());   // read once: ordered outside
        // The first arg() has used up %1, so this one fills %2. That works because the inserted
        // condition holds no % mark of its own.
        once.setSql(compound.arg(QStringLiteral("ORDER BY T.CODIGO_CAMARA")));
        once.open();
        Query asWritten(c.get());
        // An empty text leaves the query without ORDER BY.
        asWritten.setSql(compound.arg(QString()));
        asWritten.open();

        QCOMPARE(once.fieldDefs().size(), asWritten.fieldDefs().size());
        for (size_t i = 0; i < once.fieldDefs().size(); ++i) {
            QCOMPARE(once.fieldDefs()[i].name, asWritten.fieldDefs()[i].name);
            QCOMPARE(int(once.fieldDefs()[i].type), int(asWritten.fieldDefs()[i].type));
        }
        // A copy, sorted by the code in column 0, because without ORDER BY the order of the rows
        // is not promised. The ordered result can then be compared whole.
        auto rows = asWritten.rows();
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0].toInt() < b[0].toInt(); });
        QCOMPARE(once.rows(), rows);
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0][0].toInt(), 101);
        QCOMPARE(rows[0][1].toString(), QStringLiteral("ATIVA"));
        QCOMPARE(rows[0][2].toInt(), 1);
        QCOMPARE(rows[1][0].toInt(), 102);
        QCOMPARE(rows[1][1].toString(), QStringLiteral("INATIVA"));
        QCOMPARE(rows[1][2].toInt(), 2);
    }

    void statementCacheGivesTheSameAnswer()
    {
        auto c = connect();
        const QString sql = QStringLiteral("SELECT 'x' || :v FROM DUAL");
        // Two queries with the same text and different values: the second must give "x2", not the
        // "x1" of the first run.
        for (const QString& v : {QStringLiteral("1"), QStringLiteral("2")}) {
            Query q(c.get());
            q.setSql(sql);
            q.paramByName(QStringLiteral("v")).setAsString(v);
            q.open();
            QCOMPARE(q.rows()[0][0].toString(), QStringLiteral("x") + v);
        }
    }
};

// Generates a main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestEmbedded)
#include "tst_embedded.moc"
