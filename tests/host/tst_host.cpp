#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "embedded/ServerContract.h"
#include <QSettings>

namespace {
struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run runHost(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(ERP_HOST));
    p.setArguments(args);
    p.start();
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
}

class TestHost : public QObject {
    Q_OBJECT
private slots:
    void helpDocumentsEveryOption();
    void badCommandLines_data();
    void badCommandLines();
    void missingModuleIsReported();
    void initTestCase();
    void headlessRunConnectsAndReadsClock();
    void failingExportExitsNonZeroWithMessage();
    void missingServerFolderIsNamed();
private:
    QTemporaryDir m_dir;
    QString m_server;
    QProcessEnvironment m_env;
};

void TestHost::helpDocumentsEveryOption()
{
    const Run r = runHost({QStringLiteral("--help")});
    QCOMPARE(r.code, 0);
    for (const char* opt : {"--server", "--user", "--company", "--modal", "--non-modal", "--headless",
                            "--pdf", "--line", "--date", "--module", "ERP_PASSWORD"})
        QVERIFY2(r.out.contains(QLatin1String(opt)), opt);
}

void TestHost::badCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("password on the command line") << QStringList{"--password", "x"} << "never taken from the command line";
    QTest::newRow("password= form") << QStringList{"--password=x"} << "never taken from the command line";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "unknown option";
    QTest::newRow("company not a number") << QStringList{"--company", "1;DROP"} << "whole number";
    QTest::newRow("value missing") << QStringList{"--server"} << "needs a value";
    QTest::newRow("pdf not yet") << QStringList{"--headless", "--pdf", "x.pdf"} << "not available yet";
}

void TestHost::badCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = runHost(args);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void TestHost::missingModuleIsReported()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("x"));
    const Run r = runHost({QStringLiteral("--headless"), QStringLiteral("--module"), QStringLiteral("/nonexistent/libR08.so")}, env);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QLatin1String("cannot load the module")), qPrintable(r.err));
}

void TestHost::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server = m_dir.filePath(QStringLiteral("server"));
    embedded::createServer(m_server, {{QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), {1, 2}}}, QStringLiteral("ROLEPW123"));
    const QString ini = m_dir.filePath(QStringLiteral("r08.ini"));
    QSettings s(ini, QSettings::IniFormat);
    s.setValue(QStringLiteral("R08/Driver"), QStringLiteral("EMBEDDED"));
    s.setValue(QStringLiteral("R08/SenhaRole"), QStringLiteral("ROLEPW123"));
    s.sync();
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("R08_SETTINGS"), ini);
    m_env.remove(QStringLiteral("R08_SENHA_ROLE"));
    m_env.remove(QStringLiteral("R08_DRIVER"));
    m_env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("Segredo1"));
}

void TestHost::headlessRunConnectsAndReadsClock()
{
    const Run r = runHost({"--headless", "--server", m_server, "--user", "OPERADOR", "--company", "2"}, m_env);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY(r.out.contains(QLatin1String("connected to")));
    QVERIFY(r.out.contains(QLatin1String("SetEmpresa(2)")));
    QVERIFY(r.out.contains(QLatin1String("server clock")));
    QVERIFY(r.out.contains(QLatin1String("module unloaded")));
    QVERIFY2(!r.out.contains(QLatin1String("Segredo1")) && !r.err.contains(QLatin1String("ROLEPW123")), "a password was printed");
}

void TestHost::failingExportExitsNonZeroWithMessage()
{
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("errada"));
    const Run r = runHost({"--headless", "--server", m_server, "--user", "OPERADOR"}, env);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QLatin1String("DBSyncXE failed:")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("ORA-01017")), qPrintable(r.err));
    QVERIFY(r.out.contains(QLatin1String("module unloaded")));
}

void TestHost::missingServerFolderIsNamed()
{
    const QString missing = m_dir.filePath(QStringLiteral("nao-existe"));
    const Run r = runHost({"--headless", "--server", missing, "--user", "OPERADOR"}, m_env);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(missing), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(missing));
}

QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"
