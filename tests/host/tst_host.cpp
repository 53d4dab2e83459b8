/*
 * Runs the host program as a child process, the way a shell would, and judges it by its exit code,
 * its two output streams and the files it writes. initTestCase builds two embedded servers in a
 * temporary folder, a small one for connecting and a demo plant for exports, with a settings file
 * each; the tests then choose one through the environment they pass to runHost. The expected exit
 * codes form a scale: 1 for a bad command line or a module that does not load, 2 for work that
 * fails, 3 for a day with nothing to report.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "embedded/ServerContract.h"
#include "embedded/demo/DemoGenerator.h"
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
// The outcome of one host run, with the two streams apart: failures are looked for in err,
// progress in out.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The environment given here replaces the child's whole environment. The default is the caller's
// own, so a test that needs a prepared server must pass m_env or demoEnv().
Run runHost(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(ERP_HOST));
    p.setArguments(args);
    p.start();
    // A host that reads its standard input gets end of file at once instead of waiting for a
    // person.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        p.kill();
    // A crashed child has no exit code of its own; -1 stands in for it, which no test expects, so
    // a crash cannot pass for one of the failures 1 to 3.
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
    // QtTest calls this by its name before the first test, wherever it is declared; if a check in
    // it fails, the tests do not run.
    void initTestCase();
    void headlessRunConnectsAndReadsClock();
    void failingExportExitsNonZeroWithMessage();
    void missingServerFolderIsNamed();
    void pdfExportWritesTheReport();
    void spreadsheetExportWritesBothSheets();
    void pdfExportFailures_data();
    void pdfExportFailures();
private:
    QProcessEnvironment demoEnv();
    // The paths and the environment below are empty until initTestCase fills them.
    QString m_demo;
    QString m_demoIni;
    // Holds the servers, settings and exported files; the folder is removed with its contents when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_server;
    QProcessEnvironment m_env;
};

void TestHost::helpDocumentsEveryOption()
{
    const Run r = runHost({QStringLiteral("--help")});
    QCOMPARE(r.code, 0);
    // A plain substring search, yet "--modal" needs its own mention in the help: "--non-modal" has
    // only one dash before "modal".
    for (const char* opt : {"--server", "--user", "--company", "--modal", "--non-modal", "--headless",
                            "--pdf", "--line", "--date", "--destinos", "--lotes", "--camaras", "--sem-conforme-para",
                            "--assinaturas", "--module", "ERP_PASSWORD"})
        QVERIFY2(r.out.contains(QLatin1String(opt)), opt);
}

void TestHost::badCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Both spellings, the value as a separate argument and the value after "=", must be refused
    // with the same message.
    QTest::newRow("password on the command line") << QStringList{"--password", "x"} << "never taken from the command line";
    QTest::newRow("password= form") << QStringList{"--password=x"} << "never taken from the command line";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "unknown option";
    // The text starts with a digit, so a parser that stopped at the first other character would
    // accept company 1. The line "1;2" below tests the same for --line.
    QTest::newRow("company not a number") << QStringList{"--company", "1;DROP"} << "whole number";
    QTest::newRow("value missing") << QStringList{"--server"} << "needs a value";
    QTest::newRow("pdf without line and date") << QStringList{"--pdf", "x.pdf"} << "--pdf needs --line N and --date dd/mm/yyyy";
    QTest::newRow("line not a number") << QStringList{"--pdf", "x.pdf", "--line", "1;2", "--date", "05/03/2026"} << "--line needs a whole number";
    QTest::newRow("list option without pdf") << QStringList{"--lotes", "1,2"} << "go with --pdf FILE";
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
    // A password is supplied so that the lack of one cannot be what ends the run.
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
    // Must stay the same text as the role password handed to createServer above.
    s.setValue(QStringLiteral("R08/SenhaRole"), QStringLiteral("ROLEPW123"));
    // Puts the settings on disk now; the child reads them from the file, not from this object.
    s.sync();
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("R08_SETTINGS"), ini);
    // Values set in the shell that starts the tests must not reach the child alongside the
    // settings file.
    m_env.remove(QStringLiteral("R08_SENHA_ROLE"));
    m_env.remove(QStringLiteral("R08_DRIVER"));
    m_env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("Segredo1"));

    // A small demo plant for the PDF export.
    embedded::demo::DemoOptions o;
    o.outDir = m_demo = m_dir.filePath(QStringLiteral("demo"));
    o.headsPerDay = 30;
    o.days = 1;
    // With days = 1 this is the plant's one day. The export tests ask for it as 05/03/2026, so the
    // two must change together.
    o.lastDay = QDate(2026, 3, 5);
    o.rolePassword = QStringLiteral("DEMOROLE12345");
    embedded::demo::generate(o);
    m_demoIni = m_dir.filePath(QStringLiteral("demo.ini"));
    QSettings d(m_demoIni, QSettings::IniFormat);
    d.setValue(QStringLiteral("R08/Driver"), QStringLiteral("EMBEDDED"));
    // Taken from the options, so the settings always match the generated plant; its role password
    // differs from the first server's, which is why each has its own settings file.
    d.setValue(QStringLiteral("R08/SenhaRole"), o.rolePassword);
    d.sync();
}

// Starts from m_env, so the variables removed there stay removed, and swaps in the demo plant's
// settings and password.
QProcessEnvironment TestHost::demoEnv()
{
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("R08_SETTINGS"), m_demoIni);
    env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("demo"));
    return env;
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

// No export is requested here: the failure is a login with a wrong password. The error must carry
// Oracle's code for it, and the module must still be unloaded on the way out.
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
    // A failed connection must not create the folder it was pointed at.
    QVERIFY(!QFileInfo::exists(missing));
}

void TestHost::pdfExportWritesTheReport()
{
    const QString pdf = m_dir.filePath(QStringLiteral("r08.pdf"));
    const Run r = runHost({"--server", m_demo, "--user", "DEMO", "--company", "1", "--pdf", pdf, "--line", "1", "--date", "05/03/2026",
                           "--assinaturas"},
                          demoEnv());
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // The host is expected to print the path with links resolved. canonicalFilePath() gives an
    // empty text for a file that does not exist, so it is asked only after the run.
    QVERIFY2(r.out.contains(QStringLiteral("wrote %1 (").arg(QFileInfo(pdf).canonicalFilePath())), qPrintable(r.out));
    QVERIFY2(r.out.contains(QLatin1String(" pages)")), qPrintable(r.out));
    QProcess text;
    // Needs pdftotext on the PATH; without it the wait below fails and so does the test. The final
    // "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Mapeamento de Câmaras de Resfriamento", "Serviço de Inspeção Federal - 4521", "1 - ABATE BOVINOS",
                                 "Total de Meias Carcaças na Câmara:", "Legenda Habilitações", "Legenda Anomalias",
                                 "Inspetor da Rastreabilidade", "KESTROVA Software"})
        QVERIFY2(body.contains(QString::fromUtf8(expected)), expected);
}

void TestHost::spreadsheetExportWritesBothSheets()
{
    const QString xlsx = m_dir.filePath(QStringLiteral("r08.xlsx"));
    const Run r = runHost({"--server", m_demo, "--user", "DEMO", "--xlsx", xlsx, "--line", "1", "--date", "05/03/2026"}, demoEnv());
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QProcess unzip;
    // An .xlsx file is a ZIP archive whose xl/workbook.xml lists the sheet names; -p prints that
    // entry to standard output. unzip must be on the PATH.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/workbook.xml")});
    QVERIFY(unzip.waitForFinished(60000));
    const QString workbook = QString::fromUtf8(unzip.readAllStandardOutput());
    QVERIFY2(workbook.contains(QLatin1String("name=\"Report\"")) && workbook.contains(QLatin1String("name=\"Resumo\"")),
             qPrintable(workbook));
}

void TestHost::pdfExportFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("exitCode");
    // A folder of its own, because pdfExportFailures requires the target's folder to be empty and
    // m_dir already holds servers and settings. The first four rows can share one file name since
    // none may write it.
    QDir(m_dir.path()).mkpath(QStringLiteral("falhas"));
    const QString ok = m_dir.filePath(QStringLiteral("falhas/nao-escrito.pdf"));
    QTest::newRow("no data that day") << QStringList{"--line", "1", "--date", "06/03/2030"} << ok
                                      << "nothing to report: Nenhum Mapeamento Encontrado Nesta Data! " << 3;
    // The first lot is valid and the second is not: the whole list is refused, and the message
    // names the bad item "1x" alone.
    QTest::newRow("lot not a number") << QStringList{"--line", "1", "--date", "05/03/2026", "--lotes", "1,1x"} << ok
                                      << "'1x' is not a valid integer value" << 2;
    // Right in shape but not in the calendar, so matching dd/mm/yyyy is not enough.
    QTest::newRow("no such date") << QStringList{"--line", "1", "--date", "31/02/2026"} << ok << "Data do Abate inválida" << 2;
    QTest::newRow("line not listed") << QStringList{"--line", "2", "--date", "05/03/2026"} << ok << "linha de produção 2" << 2;
    // This folder is never created. The expected message is the path itself, so the error has to
    // name the file.
    const QString missing = m_dir.filePath(QStringLiteral("sem-pasta/r08.pdf"));
    QTest::newRow("missing folder") << QStringList{"--line", "1", "--date", "05/03/2026"} << missing << missing << 2;
}

void TestHost::pdfExportFailures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(int, exitCode);
    const Run r = runHost(QStringList{"--server", m_demo, "--user", "DEMO", "--pdf", file} + args, demoEnv());
    QCOMPARE(r.code, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // For the missing folder both checks also hold, since listing a folder that does not exist
    // gives an empty list.
    QVERIFY(!QFileInfo::exists(file));
    // Nothing partial left behind either.
    QVERIFY(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The test process needs no display of its own; the host runs as a separate process.
QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"
