// The SQL console as a DBA runs it: statements on standard input or in a
// file, parameters from the command line, results as tab-separated rows.
#include "tests/support/ServerFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <unistd.h>

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

} // namespace

class TestSqlConsole : public QObject {
    Q_OBJECT
    ServerFixture m_fx;
    QProcessEnvironment m_env;

    // As the user OPERADOR, or as the administrator with "--admin" first in args.
    Run console(QStringList args, const QByteArray& input)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        const bool admin = !args.isEmpty() && args.first() == QLatin1String("--admin");
        const QStringList who = admin ? QStringList{args.takeFirst()} : QStringList{QStringLiteral("--user"), QStringLiteral("operador")};
        p.start(QStringLiteral(SQL_CONSOLE), QStringList{QStringLiteral("--server"), m_fx.server} + who + args);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.dir.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("R08_SETTINGS"), m_fx.ini);
        m_env.remove(QStringLiteral("R08_SENHA_ROLE"));
        m_env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("Segredo1"));
    }

    // Each case: the arguments, the input, the exit status and the whole output.
    void statements_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output");
        QTest::newRow("header, rows, NULL, numbers")
            << QStringList()
            << QByteArray("SELECT 1 N, 2.5 F, NULL X, 'á' T FROM DUAL")
            << 0 << QStringLiteral("N\tF\tX\tT\n1\t2.5\tNULL\tá\n\n");
        QTest::newRow("parameters of every kind, a date printed with its time")
            << QStringList{QStringLiteral("--param"), QStringLiteral("n=7"), QStringLiteral("--param"), QStringLiteral("t='d''a'"),
                           QStringLiteral("--param"), QStringLiteral("d=05/03/2026"), QStringLiteral("--param"), QStringLiteral("z=NULL")}
            << QByteArray("SELECT :n + 1 A, :t B, :d C, NVL(:z, 'vazio') D FROM DUAL")
            << 0 << QStringLiteral("A\tB\tC\tD\n8\td'a\t05/03/2026 00:00:00\tvazio\n\n");
        QTest::newRow("an error, then the next statement runs")
            << QStringList()
            << QByteArray("SELECT NOPE FROM DUAL\n;;\nSELECT 'ok' R FROM DUAL\n;;\n")
            << 1 << QStringLiteral("ERROR: ORA-00904: \"NOPE\": invalid identifier\n\nR\nok\n\n");
        QTest::newRow("a parameter without a value")
            << QStringList()
            << QByteArray("SELECT :faltou FROM DUAL")
            << 1 << QStringLiteral("ERROR: ORA-01008: not all variables bound (:faltou has no --param)\n\n");
        QTest::newRow("a statement that returns no rows")
            << QStringList()
            << QByteArray("  ;;  \nDELETE KORVA.CLAUSULA_IN WHERE CHAVE = 1\n;;\n")
            << 0 << QStringLiteral("OK (0 rows)\n\n");
        QTest::newRow("a user's session writes no plant table")
            << QStringList()
            << QByteArray("UPDATE KORVA_PEC.PARAMETROS SET DATA_EMISSAO_RELATORIO = 1 WHERE 1 = 0")
            << 1 << QStringLiteral("ERROR: ORA-01031: insufficient privileges (KORVA_PEC.PARAMETROS)\n\n");
        QTest::newRow("the administrator writes the catalogue and the plant's tables")
            << QStringList{QStringLiteral("--admin"), QStringLiteral("--param"), QStringLiteral("c=3")}
            << QByteArray("INSERT INTO SRV_USER_COMPANY(USER_NAME, CODIGO_EMPRESA) VALUES ('OUTRO', :c)\n;;\n"
                          "UPDATE KORVA_PEC.PARAMETROS SET DATA_EMISSAO_RELATORIO = 1 WHERE 1 = 0\n;;\n"
                          "SELECT USER_NAME, CODIGO_EMPRESA FROM SRV_USER_COMPANY WHERE CODIGO_EMPRESA = 3\n;;\n"
                          "DELETE FROM SRV_USER_COMPANY WHERE CODIGO_EMPRESA = 3")
            << 0 << QStringLiteral("OK (1 rows)\n\nOK (0 rows)\n\nUSER_NAME\tCODIGO_EMPRESA\nOUTRO\t3\n\nOK (1 rows)\n\n");
        QTest::newRow("the administrator reaches no file outside the server folder")
            << QStringList{QStringLiteral("--admin")}
            << QByteArray("ATTACH DATABASE '/tmp/r08-fora.db' AS FORA\n;;\nVACUUM INTO '/tmp/r08-fora.db'\n;;\nSELECT 1 N")
            << 1 << QStringLiteral("ERROR: ORA-01031: insufficient privileges (ATTACH DATABASE or VACUUM INTO '/tmp/r08-fora.db': "
                                   "the administrator's session reaches no file outside the server's own)\n\n"
                                   "ERROR: ORA-01031: insufficient privileges (ATTACH DATABASE or VACUUM INTO '/tmp/r08-fora.db': "
                                   "the administrator's session reaches no file outside the server's own)\n\nN\n1\n\n");
    }
    void statements()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QString, output);
        const Run r = console(args, input);
        QCOMPARE(r.out, output);
        QCOMPARE(r.code, code);
    }

    void badCallsSayWhy_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("a value of no kind") << QStringList{QStringLiteral("--param"), QStringLiteral("n=abc")} << QStringLiteral("'abc' is not a number");
        QTest::newRow("no name") << QStringList{QStringLiteral("--param"), QStringLiteral("=1")} << QStringLiteral("wants NAME=VALUE");
        QTest::newRow("no such file") << QStringList{QStringLiteral("/nonexistent/statements.sql")} << QStringLiteral("cannot read /nonexistent/statements.sql");
        QTest::newRow("both a user and the administrator") << QStringList{QStringLiteral("--admin"), QStringLiteral("--user"), QStringLiteral("x")}
                                                           << QStringLiteral("either --user or --admin");
    }
    void badCallsSayWhy()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = console(args, QByteArray("SELECT 1 FROM DUAL"));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // The administrator's session is the files' owner's: another user is refused.
    void administratorMustOwnTheFiles()
    {
        const QString catalogue = QDir(m_fx.server).filePath(QStringLiteral("SERVER.db"));
        const QFileInfo before(catalogue);
        if (::chown(QFile::encodeName(catalogue).constData(), 65534, before.groupId()) != 0)
            QSKIP("changing a file's owner needs root");
        const Run r = console({QStringLiteral("--admin")}, QByteArray("SELECT 1 N"));
        QVERIFY(::chown(QFile::encodeName(catalogue).constData(), before.ownerId(), before.groupId()) == 0);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QLatin1String("belongs to another user")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    void wrongPasswordIsRefused()
    {
        m_env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("wrong"));
        const Run r = console({}, QByteArray("SELECT 1 FROM DUAL"));
        m_env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("Segredo1"));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QLatin1String("ORA-01017")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestSqlConsole)
#include "tst_sql_console.moc"
