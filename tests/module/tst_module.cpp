// The module's entry points and Global_Library against a small embedded server.

#include "embedded/engine/EngineBackend.h"
#include "global/DialogosPesquisa.h"
#include "module/R81665_SE16149.h"
#include "global/U_Global_Library.h"
#include "platform/app/Error.h"
#include "platform/app/FormatSettings.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"

#include "search/C_PesquisaGlobal7.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ServerFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {
// The module gets a borrowed pointer that stays valid for the length of this call, even when the
// caller passes a temporary.
void dbsync(const QByteArray& text) { DBSyncXE(nullptr, nullptr, text.constData()); }

// Runs f and returns the exception's text, or an empty string when nothing was thrown. Tests use
// isEmpty() as the sign of success, so an exception with an empty message would pass for one.
// Anything not derived from std::exception goes through to the caller.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Usable only between startUp() and LibExit(), because it dereferences Global_Library.
data::Connection& conn() { return *Global_Library->DBXConnection; }
// Reads the company from the server's side of the session, not from the connection's parameters.
// It needs an open embedded session.
double sessionCompany() { return embedded::serverSession(conn())->empresa; }

// A missing file gives an empty list. Every CR LF splits, so a file of n complete lines gives n +
// 1 entries, the last one empty.
QStringList readLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
}
}

// The slots run in declaration order and share one Global_Library, one connection and one server.
// State carries over: forms opened without modal state stay alive, and libExitWithNonModalFormOpen
// has to be last because it tears the module down.
class TestModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void globalLibraryAtStartUp();
    void companyFromParameterText_data();
    void companyFromParameterText();
    void reconnectPreparesNewSession();
    void setEmpresaExport();
    void refusedLogOns_data();
    void refusedLogOns();
    void settingsFileProblemsAreNamed_data();
    void settingsFileProblemsAreNamed();
    void roleSettingRefusedBeforeServer_data();
    void roleSettingRefusedBeforeServer();
    void roleStatementQuotesThePassword();
    void missingServerFolder();
    void threadsConnectionCopiesParameters();
    void clockRule_data();
    void clockRule();
    void modalShowAfterClockCheck_data();
    void modalShowAfterClockCheck();
    void modalClockReadFailurePropagates();
    void nonModalMakesNoClockQuery();
    void saveLogLines();
    void saveLogWithoutFolderWritesNothing();
    void saveLogWriteFailureIsAnError();
    void unknownDriverSetting();
    void odbcDriverSettingReachesConnection();
    void hostEventLoopEndsWhenFormsClose();
    void libExitWithNonModalFormOpen();

private:
    std::unique_ptr<ServerFixture> m_fx;
};

void TestModule::initTestCase()
{
    // main() has already called startUp() by now, so the module starts without this fixture's
    // settings; they only have to be in place before the first log-on.
    m_fx = std::make_unique<ServerFixture>();
    QVERIFY(Global_Library);
}

void TestModule::globalLibraryAtStartUp()
{
    QVERIFY(conn().connectionName().startsWith(QStringLiteral("OracleConnection")));
    // The second connection exists from the start but is not opened.
    QVERIFY(!Global_Library->SQLconectionThreads->isOpen());
    const TcxStyleRepository& r = Global_Library->Main_StyleRepository;
    QCOMPARE(r.Default.caption, QStringLiteral("Windows Standard"));
    QCOMPARE(r.styleFor(r.Default, QStringLiteral("Selection"))->color, QColor(0x0A, 0x24, 0x6A));
    // A style that a look does not define comes back as null, not as a substitute; Default2 does
    // define BandHeader.
    QVERIFY(!r.styleFor(r.Default, QStringLiteral("BandHeader")));
    QCOMPARE(r.styleFor(r.Default2, QStringLiteral("BandHeader"))->fontName, QStringLiteral("Tahoma"));
    QCOMPARE(r.style(QStringLiteral("cxStyle2"))->fontHeightPx, 11);
    QCOMPARE(Global_Library->ImageListPneus.size(), 2);
    QCOMPARE(Global_Library->ImageListVeiculos.at(1).size(), QSize(48, 70));
    QCOMPARE(app::formatSettings().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    QVERIFY(F_PesquisaGlobal7);
    QVERIFY(F_PesquisaGlobal7Report);
    // The search forms are created at start-up but not shown.
    QVERIFY(!F_PesquisaGlobal7Report->isVisible());
}

void TestModule::companyFromParameterText_data()
{
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("company");   // null: no DEFAULT COMPANY line
    QTest::addColumn<double>("expected");
    // A null QString makes text() leave the line out, whereas "" in the next row writes the line
    // with no value. Both have to end as company 0.
    QTest::newRow("missing") << "." << QString() << 0.0;
    QTest::newRow("empty") << "." << "" << 0.0;
    QTest::newRow("twelve") << "." << "12" << 12.0;
    QTest::newRow("decimals, dot locale") << "." << "2.5" << 2.5;
    QTest::newRow("decimals, comma locale") << "," << "2,5" << 2.5;
    // The separator decides the outcome: "2.5" is 2.5 under a dot locale and is then refused as a
    // company not granted, but under a comma locale it is no number, falls to 0 and connects.
    QTest::newRow("dot under comma locale") << "," << "2.5" << 0.0;
    QTest::newRow("not a number") << "." << "dois" << 0.0;
}

void TestModule::companyFromParameterText()
{
    QFETCH(QString, sep);
    QFETCH(QString, company);
    QFETCH(double, expected);
    const QChar old = app::formatSettings().decimalSeparator;
    app::formatSettings().decimalSeparator = sep.at(0);
    const QString err = errorOf([&] { dbsync(m_fx->text(QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), company)); });
    // Put back before the first check, since a failed check returns and would leave the row's
    // separator in force.
    app::formatSettings().decimalSeparator = old;
    // OPERADOR is granted companies 1 and 2: another company read from the text is refused by the server.
    if (expected != 0 && expected != 1 && expected != 2) {
        // arg() formats a double with a dot whatever the separator, so the comma row also expects
        // "company 2.5". Twelve arrives here as "company 12".
        QVERIFY2(err.contains(QStringLiteral("ORA-01031: insufficient privileges (company %1 is not granted to OPERADOR)").arg(expected)),
                 qPrintable(err));
        QVERIFY(!conn().isOpen());
        return;
    }
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY(conn().isOpen());
    QVERIFY(embedded::serverSession(conn())->roleEnabled);
    QVERIFY(embedded::serverSession(conn())->nlsApplied);
    QCOMPARE(sessionCompany(), expected);
    // An empty company leaves no parameter at all, just like a missing line; isEmpty() is true for
    // both.
    QCOMPARE(conn().hasParam(QStringLiteral("DEFAULT COMPANY")), !company.isEmpty());
}

void TestModule::reconnectPreparesNewSession()
{
    dbsync(m_fx->text(QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), QStringLiteral("1")));
    {
        data::Query q(&conn());
        // Leaves a mark in the first session's scratch table, which the count at the end looks for
        // from the later session.
        q.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (99, 1)"));
        q.execSql();
    }
    // OUTRO is granted company 1 only: company 2 is refused, 1 is taken.
    QVERIFY(errorOf([&] { dbsync(m_fx->text(QStringLiteral("OUTRO"), QStringLiteral("Outra2"), QStringLiteral("2"))); })
                .contains(QLatin1String("company 2 is not granted to OUTRO")));
    // The refused log-on just before must not spoil the connection: the next one with a granted
    // company has to work.
    dbsync(m_fx->text(QStringLiteral("OUTRO"), QStringLiteral("Outra2"), QStringLiteral("1")));
    // Fetched after the last log-on, because each log-on makes a new session and an earlier
    // pointer would not describe this one.
    const embedded::ServerSession* s = embedded::serverSession(conn());
    QCOMPARE(s->user, QStringLiteral("OUTRO"));
    QVERIFY(s->roleEnabled);
    QVERIFY(s->nlsApplied);
    QCOMPARE(s->empresa, 1.0);
    data::Query q(&conn());
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 99"));
    q.open();
    QCOMPARE(q.rows().at(0).at(0).toInt(), 0);   // a new session has its own scratch rows
}

void TestModule::setEmpresaExport()
{
    dbsync(m_fx->text(QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), QStringLiteral("1")));
    // The change is checked twice: in the server's session record, and through the package
    // function that SQL statements see.
    SetEmpresa(2);
    QCOMPARE(sessionCompany(), 2.0);
    data::Query q(&conn());
    q.setSql(QStringLiteral("SELECT KORVA.PKG_KORVA.GET_EMPRESA FROM DUAL"));
    q.open();
    QCOMPARE(q.rows().at(0).at(0).toDouble(), 2.0);
}

// Each row spoils one item and keeps the rest right, so the error code shows which step refused. A
// wrong user and a wrong password give the same ORA-01017; a wrong role password gets past the
// log-on and fails later with ORA-01979.
void TestModule::refusedLogOns_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong user") << "NINGUEM" << "Segredo1" << ServerFixture::kRolePassword << "ORA-01017";
    QTest::newRow("wrong password") << "OPERADOR" << "errada" << ServerFixture::kRolePassword << "ORA-01017";
    QTest::newRow("wrong role password") << "OPERADOR" << "Segredo1" << "WRONGROLE9" << "ORA-01979";
}

void TestModule::refusedLogOns()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, role);
    QFETCH(QString, message);
    // The environment overrides the INI's SenhaRole, so the role password varies per row without
    // touching the shared file.
    qputenv("R08_SENHA_ROLE", role.toLatin1());
    const QString err = errorOf([&] { dbsync(m_fx->text(user, password, QStringLiteral("1"))); });
    // Removed before the checks: a failing check returns at once, and a wrong role password left
    // behind would break the tests that follow.
    qunsetenv("R08_SENHA_ROLE");
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(!err.contains(role), "the role password reached the message");
    QVERIFY(!conn().isOpen());
    // A refused log-on closes the connection but keeps the parameters it was tried with.
    QCOMPARE(conn().param(QStringLiteral("User_Name")), user);
    QCOMPARE(conn().param(QStringLiteral("Password")), password);
    QCOMPARE(conn().param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
}

// The settings file is named with what is wrong with it; one that others can
// change is not used, one they can read is used with a warning.
void TestModule::settingsFileProblemsAreNamed_data()
{
    QTest::addColumn<QString>("file");      // "missing", or the file's mode
    QTest::addColumn<QString>("message");   // empty: connects
    QTest::newRow("missing") << "missing" << "não está configurada em %1: o arquivo não existe";
    QTest::newRow("others can write") << "0666" << "SenhaRole) em %1 não é usada: outras contas podem alterar o arquivo";
    // Mode 0620 sets only the group's write bit (020), which is enough to have the file refused
    // even though others have no access.
    QTest::newRow("its group can write") << "0620" << "group may write (mode 0620)";
    QTest::newRow("others can read: a warning") << "0644" << "";
    QTest::newRow("the owner's only") << "0600" << "";
}

void TestModule::settingsFileProblemsAreNamed()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    // Each row gets a file of its own, named after the mode, so the fixture's INI stays usable.
    // For "missing" no file is made and the name points at nothing.
    const QString ini = m_fx->dir.filePath(QStringLiteral("settings-%1.ini").arg(file));
    if (file != u"missing") {
        QVERIFY(QFile::copy(m_fx->ini, ini));
        // The row's text is read as octal: "0644" has bits 040 and 004, which become ReadGroup and
        // ReadOther; "0620" has 020, which becomes WriteGroup. The owner's read and write are
        // given outright, as all the modes here include them.
        const int mode = file.toInt(nullptr, 8);
        QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (mode & 040) p |= QFileDevice::ReadGroup;
        if (mode & 020) p |= QFileDevice::WriteGroup;
        if (mode & 004) p |= QFileDevice::ReadOther;
        if (mode & 002) p |= QFileDevice::WriteOther;
        QVERIFY(QFile::setPermissions(ini, p));
    }
    qputenv("R08_SETTINGS", ini.toLocal8Bit());
    // Has to be registered before the log-on that prints the warning. Qt Test also fails the row
    // if the message never comes, so this checks the warning as well as silencing it.
    if (file == u"0644")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outras contas podem ler a senha do papel em .*settings-0644.ini")));
    const QString err = errorOf([&] { dbsync(m_fx->text()); });
    // The good file is put back before the checks, so that a failing row does not leave its own
    // file to the next test.
    qputenv("R08_SETTINGS", m_fx->ini.toLocal8Bit());
    if (message.isEmpty()) {
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(conn().isOpen());
        return;
    }
    // Only messages with a %1 take the path; the row about the group has none and is compared as
    // it stands.
    QVERIFY2(err.contains(message.contains(u'%') ? message.arg(ini) : message), qPrintable(err));
    QVERIFY(!err.contains(QLatin1String(ServerFixture::kRolePassword)));
    QVERIFY(!conn().isOpen());
}

void TestModule::roleSettingRefusedBeforeServer_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("message");
    // Set but empty still counts as set, so the INI's password does not step in and the log-on
    // reports that none is configured.
    QTest::newRow("empty") << "" << "não está configurada";
    QTest::newRow("quote") << "AB\"C" << "caracteres não permitidos";
    // The password ends up between double quotes in a SET ROLE statement. Text that could end the
    // quotes or add to the statement is refused by its characters, before anything is sent.
    QTest::newRow("statement") << "X; DROP ROLE KORVA_USER" << "caracteres não permitidos";
    QTest::newRow("blank") << "AB C" << "caracteres não permitidos";
    QTest::newRow("accent") << "SENHAÇ" << "caracteres não permitidos";
}

void TestModule::roleSettingRefusedBeforeServer()
{
    QFETCH(QString, role);
    QFETCH(QString, message);
    qputenv("R08_SENHA_ROLE", role.toUtf8());
    const QString err = errorOf([&] { dbsync(m_fx->text()); });
    qunsetenv("R08_SENHA_ROLE");
    QVERIFY2(err.contains(message), qPrintable(err));
    // Every string contains the empty one, so the check would always fail for the "empty" row.
    if (!role.isEmpty())
        QVERIFY(!err.contains(role));
    QVERIFY(!conn().isOpen());
}

void TestModule::roleStatementQuotesThePassword()
{
    // The double quotes keep the password's case and let it hold characters such as $ and #.
    QCOMPARE(TGlobal_Library::setRoleStatement(QStringLiteral("Ab_$#9")),
             QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY \"Ab_$#9\""));
}

void TestModule::missingServerFolder()
{
    // Two levels are missing on purpose: the checks below show that a failed log-on creates
    // neither the folder nor its parent.
    const QString missing = m_fx->dir.filePath(QStringLiteral("nao/existe"));
    QByteArray text = "SERVER NAME=" + missing.toLocal8Bit() + "\r\nUSER NAME=OPERADOR\r\nPASSWORD=Segredo1\r\n";
    const QString err = errorOf([&] { dbsync(text); });
    QVERIFY2(err.contains(missing), qPrintable(err));
    QVERIFY(!conn().isOpen());
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QFileInfo::exists(m_fx->dir.filePath(QStringLiteral("nao"))));
}

void TestModule::threadsConnectionCopiesParameters()
{
    dbsync(m_fx->text(QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), QStringLiteral("2")));
    data::Connection other(QStringLiteral("copia"));
    // A leftover that has to disappear: the handler replaces the parameters and does not merge
    // into them.
    other.setParam(QStringLiteral("Stale"), QStringLiteral("1"));
    Global_Library->SQLconectionThreadsBeforeConnect(other);
    QVERIFY(!other.hasParam(QStringLiteral("Stale")));
    QCOMPARE(other.param(QStringLiteral("Database")), m_fx->server);
    QCOMPARE(other.param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("2"));
    QCOMPARE(other.param(QStringLiteral("EnableBCD")), QStringLiteral("False"));
    // Copying the parameters to another connection does not open the module's own second one.
    QVERIFY(!Global_Library->SQLconectionThreads->isOpen());
}

void TestModule::clockRule_data()
{
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<bool>("divergent");
    // One hour in milliseconds, typed qint64 so that the products below match the column's type.
    // The limit, 3 * h, is 10,800,000 ms.
    const qint64 h = 3600 * 1000;
    QTest::newRow("same") << qint64(0) << false;
    QTest::newRow("2h59 ahead") << 3 * h - 60000 << false;
    QTest::newRow("2h59 behind") << -(3 * h - 60000) << false;
    // The limit itself is still accepted in both directions; one millisecond more, 10,800,001, is
    // divergent.
    QTest::newRow("exactly 3h ahead") << 3 * h << false;
    QTest::newRow("exactly 3h behind") << -3 * h << false;
    QTest::newRow("3h + 1ms ahead") << 3 * h + 1 << true;
    QTest::newRow("3h01 behind") << -(3 * h + 60000) << true;
    QTest::newRow("a day ahead") << 24 * h << true;
}

void TestModule::clockRule()
{
    QFETCH(qint64, offsetMs);
    QFETCH(bool, divergent);
    // At 23:30 an offset of 2h59 lands on 02:29 the next day, so a rule that compared only the
    // time of day would give a wrong answer.
    const QDateTime local(QDate(2024, 3, 5), QTime(23, 30));   // crosses midnight on the way
    QCOMPARE(R81665_SE16149::relogioDivergente(local.addMSecs(offsetMs), local), divergent);
}

void TestModule::modalShowAfterClockCheck_data()
{
    QTest::addColumn<double>("offsetMinutes");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<uchar>("modalByte");   // the host's one-byte Boolean: any non-zero value is true
    // The rows stay a full minute from the three-hour limit, because real time passes between
    // setting the offset and the comparison; the exact edge is left to clockRule.
    QTest::newRow("2h59 ahead") << 179.0 << true << uchar(1);
    QTest::newRow("2h59 behind") << -179.0 << true << uchar(1);
    QTest::newRow("3h01 ahead") << 181.0 << false << uchar(1);
    QTest::newRow("3h01 behind") << -181.0 << false << uchar(1);
    QTest::newRow("3h01 ahead, true as 2") << 181.0 << false << uchar(2);
    QTest::newRow("2h59 behind, true as 255") << -179.0 << true << uchar(255);
}

void TestModule::modalShowAfterClockCheck()
{
    QFETCH(double, offsetMinutes);
    QFETCH(bool, shown);
    QFETCH(uchar, modalByte);
    // The setting is in days: 181 minutes / 1440 is about 0.1257. Seventeen significant digits
    // carry a double through text without loss.
    embedded::setServerSetting(m_fx->server, QStringLiteral("CLOCK_OFFSET_DAYS"), QString::number(offsetMinutes / 1440.0, 'g', 17));
    dbsync(m_fx->text());
    QList<ModalSeen> seen;
    // Closes whichever modal widget comes first, the form or the warning. Exactly one is expected
    // in either case, and its title tells which path was taken.
    closeNextModal(&seen);
    Ex_F_RMapeamentoCamaraResfriamentoV7(nullptr, modalByte);
    // Reset before the checks, so that a failing row does not leave a shifted clock to later
    // tests.
    embedded::setServerSetting(m_fx->server, QStringLiteral("CLOCK_OFFSET_DAYS"), QStringLiteral("0"));
    QCOMPARE(seen.size(), 1);
    if (shown) {
        QCOMPARE(seen[0].title, QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
        QCOMPARE(seen[0].className, QStringLiteral("TF_RMapeamentoCamaraResfriamentoV7"));
    } else {
        QCOMPARE(seen[0].title, QStringLiteral("Atenção"));
        QCOMPARE(seen[0].text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    }
    QVERIFY(F_RMapeamentoCamaraResfriamentoV7.isNull());   // destroyed in both cases
}

void TestModule::modalClockReadFailurePropagates()
{
    conn().close();
    // With the connection closed and its database path leading nowhere, the clock check of the
    // modal path has to reconnect and fails.
    conn().setParam(QStringLiteral("Database"), m_fx->dir.filePath(QStringLiteral("sumiu")));
    // The failure leaves the entry point as an exception, and no half-made form or open modal
    // widget may remain.
    const QString err = errorOf([] { Ex_F_RMapeamentoCamaraResfriamentoV7(nullptr, true); });
    QVERIFY(!err.isEmpty());
    QVERIFY(F_RMapeamentoCamaraResfriamentoV7.isNull());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestModule::nonModalMakesNoClockQuery()
{
    // The connection cannot open: a clock query would fail.
    conn().close();
    conn().setParam(QStringLiteral("Database"), m_fx->dir.filePath(QStringLiteral("sumiu")));
    // Taken as a base and not assumed to be zero, since the count covers the whole run of the
    // module.
    const int before = R81665_SE16149::formulariosNaoModais();
    // Each form shows, and its line list says the server cannot be reached.
    QList<ModalSeen> seen;
    closeNextModal(&seen);
    QString err = errorOf([] { Ex_F_RMapeamentoCamaraResfriamentoV7(nullptr, false); });
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // The call returns before the error box has been dealt with, so the event loop has to turn
    // until the watcher has closed it. This also keeps `seen` alive until the watcher has written
    // to it.
    QTRY_COMPARE(seen.size(), 1);
    // The global pointer moves to the newest form on the next call; this copy follows the first
    // one and turns null if that form is destroyed.
    QPointer<TF_RMapeamentoCamaraResfriamentoV7> first = F_RMapeamentoCamaraResfriamentoV7;
    closeNextModal(&seen);
    err = errorOf([] { Ex_F_RMapeamentoCamaraResfriamentoV7(nullptr, false); });
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QTRY_COMPARE(seen.size(), 2);
    for (const ModalSeen& s : seen)
        QVERIFY2(s.text.contains(QLatin1String("sumiu")) && !s.text.contains(QString::fromUtf8(R81665_SE16149::mensagemRelogio())),
                 qPrintable(s.text));
    QVERIFY(first && F_RMapeamentoCamaraResfriamentoV7 && first != F_RMapeamentoCamaraResfriamentoV7);
    QVERIFY(first->isVisible());
    // Each non-modal call adds a form of its own; the second neither reuses nor replaces the
    // first.
    QCOMPARE(R81665_SE16149::formulariosNaoModais(), before + 2);
    first->close();   // closing only hides
    QVERIFY(first);
    QVERIFY(!first->isVisible());
}

void TestModule::saveLogLines()
{
    const QString folder = TGlobal_Library::logFolder();
    // Starts without a log folder, since SaveLog appends and older lines would upset the counts
    // below.
    QDir(folder).removeRecursively();
    const QString day = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    // INICIO and FIM messages are written without a time stamp. A blank line follows "carga FIM",
    // but none follows "INICIO e FIM", which holds both words. The four messages therefore make
    // five lines, and the split adds an empty tail: six entries.
    Global_Library->SaveLog(QStringLiteral("INICIO da carga"), QString());
    Global_Library->SaveLog(QStringLiteral("carga FIM"), QString());
    Global_Library->SaveLog(QStringLiteral("Câmara 3 aberta"), QString());
    Global_Library->SaveLog(QStringLiteral("INICIO e FIM"), QString());
    const QStringList lines = readLog(folder + QStringLiteral("Notificacoes_") + day + QStringLiteral(".txt"));
    QCOMPARE(lines.size(), 6);   // the last break leaves an empty tail
    QCOMPARE(lines[0], QStringLiteral("INICIO da carga"));
    QCOMPARE(lines[1], QStringLiteral("carga FIM"));
    QCOMPARE(lines[2], QString());
    QVERIFY2(lines[3].endsWith(QStringLiteral(" - Câmara 3 aberta")), qPrintable(lines[3]));
    // The stamp takes exactly 19 characters: ten for the date, one blank, eight for the time.
    const QDateTime stamp = QDateTime::fromString(lines[3].left(19), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    QVERIFY(stamp.isValid());
    QCOMPARE(lines[4], QStringLiteral("INICIO e FIM"));

    // Named log: appended, not replaced.
    Global_Library->SaveLog(QStringLiteral("um"), QStringLiteral("Balanca"));
    Global_Library->SaveLog(QStringLiteral("dois"), QStringLiteral("Balanca"));
    // A given name replaces the "Notificacoes_" prefix, so for 5 March 2024 the file would be
    // Balanca240305.txt. Two messages make two lines plus the empty tail.
    const QStringList named = readLog(folder + QStringLiteral("Balanca") + day + QStringLiteral(".txt"));
    QCOMPARE(named.size(), 3);
    QVERIFY(named[0].endsWith(QStringLiteral(" - um")));
    QVERIFY(named[1].endsWith(QStringLiteral(" - dois")));
    QDir(folder).removeRecursively();
}

void TestModule::saveLogWithoutFolderWritesNothing()
{
    // A file where the folder should be: the folder cannot be made, nothing is written.
    const QString folder = TGlobal_Library::logFolder();
    QDir(folder).removeRecursively();
    // The folder string ends in a separator, as file names are appended to it directly; without
    // that last character it can name a plain file.
    const QString asFile = folder.chopped(1);
    {
        QFile f(asFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A folder that cannot be made is passed over in silence, unlike a file that cannot be opened,
    // which saveLogWriteFailureIsAnError expects to throw.
    QVERIFY(errorOf([] { Global_Library->SaveLog(QStringLiteral("perdido"), QString()); }).isEmpty());
    QFile f(asFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.size(), 0);
    // Removed so that the log folder can be made again by the next test.
    f.remove();
}

void TestModule::saveLogWriteFailureIsAnError()
{
    // The day's file name taken by a folder: opening for append fails.
    const QString folder = TGlobal_Library::logFolder();
    QDir(folder).removeRecursively();
    const QString day = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    // mkpath makes the log folder along the way, so SaveLog gets past the folder step and fails
    // only on opening the file.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("Erro") + day + QStringLiteral(".txt")));
    const QString err = errorOf([] { Global_Library->SaveLog(QStringLiteral("x"), QStringLiteral("Erro")); });
    QVERIFY2(err.contains(QLatin1String("Erro de E/S")), qPrintable(err));
    QDir(folder).removeRecursively();
}

void TestModule::odbcDriverSettingReachesConnection()
{
    // The SQLite ODBC driver stands in for Oracle's: the connect goes through
    // unixODBC and the session preparation then meets a server without the role.
    const QString file = m_fx->dir.filePath(QStringLiteral("odbc.db"));
    // Overrides the EMBEDDED driver in the fixture's INI for this one log-on.
    qputenv("R08_DRIVER", "QODBC");
    qputenv("R08_ODBC_DRIVER", "SQLite3");
    const QByteArray text = "SERVER NAME=" + file.toLocal8Bit() + "\r\nUSER NAME=u\r\nPASSWORD=p\r\n";
    const QString err = errorOf([&] { dbsync(text); });
    qunsetenv("R08_DRIVER");
    qunsetenv("R08_ODBC_DRIVER");
    QVERIFY(!err.isEmpty());
    QCOMPARE(conn().driver(), data::Driver::Odbc);
    QCOMPARE(conn().param(QStringLiteral("ODBC_DRIVER")), QStringLiteral("SQLite3"));
    // The setting is passed on only to the embedded driver, as the second log-on confirms, so it
    // may not show up among the ODBC parameters.
    QVERIFY2(conn().param(QStringLiteral("Role_Password")).isEmpty(), "the role password went to another driver");
    QVERIFY(!conn().isOpen());
    // The same connection object goes back to the embedded driver, so a failed attempt with
    // another driver must not stick.
    dbsync(m_fx->text());
    QCOMPARE(conn().driver(), data::Driver::Embedded);
    QCOMPARE(conn().param(QStringLiteral("Role_Password")), QString::fromLatin1(ServerFixture::kRolePassword));
}

void TestModule::unknownDriverSetting()
{
    qputenv("R08_DRIVER", "MYSQL");
    const QString err = errorOf([this] { dbsync(m_fx->text()); });
    qunsetenv("R08_DRIVER");
    // The message has to name both the refused value and a driver that would be accepted.
    QVERIFY2(err.contains(QLatin1String("MYSQL")) && err.contains(QLatin1String("QODBC")), qPrintable(err));
    QVERIFY(!conn().isOpen());
    // With the override gone, the next log-on works without restarting the module.
    dbsync(m_fx->text());
    QVERIFY(conn().isOpen());
}

void TestModule::hostEventLoopEndsWhenFormsClose()
{
    Ex_F_RMapeamentoCamaraResfriamentoV7(nullptr, false);
    QVERIFY(F_RMapeamentoCamaraResfriamentoV7->isVisible());
    // The user closes every report window; the host's loop then ends.
    QTimer::singleShot(50, qApp, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TF_RMapeamentoCamaraResfriamentoV7*>(w) && w->isVisible())
                w->close();
    });
    // Blocks until the last visible report window is closed.
    R08_RunEventLoop();
    QVERIFY(F_RMapeamentoCamaraResfriamentoV7);    // closing only hid it
    QVERIFY(!F_RMapeamentoCamaraResfriamentoV7->isVisible());
    // From here on, closing a window no longer makes the application quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestModule::libExitWithNonModalFormOpen()
{
    // This is the form the previous test opened and hid; the test relies on its still being there.
    QPointer<TF_RMapeamentoCamaraResfriamentoV7> form = F_RMapeamentoCamaraResfriamentoV7;
    QVERIFY(form);
    // A QPointer turns null when its object is deleted, so it can show that LibExit destroyed the
    // connection without touching freed memory.
    QPointer<data::Connection> c = Global_Library->DBXConnection.get();
    LibExit();
    QVERIFY(!Global_Library);
    QVERIFY(!F_PesquisaGlobal7);
    QVERIFY(!F_PesquisaGlobal7Report);
    QVERIFY(c.isNull());
    QVERIFY(form);   // the report form stays until unload
    // No entry point after LibExit: a clear error, not a crash.
    QVERIFY(errorOf([] { SetEmpresa(1); }).contains(QLatin1String("LibExit")));
    QVERIFY(errorOf([this] { dbsync(m_fx->text()); }).contains(QLatin1String("LibExit")));
    // Stands for the unload: the report forms that outlived LibExit are destroyed here.
    R81665_SE16149::shutDown();
    QVERIFY(form.isNull());
}

int main(int argc, char** argv)
{
    // Has to exist before startUp(), which creates the search forms, because widgets cannot be
    // made without an application object.
    QApplication app(argc, argv);   // a host that is a Qt program: the module uses its application
    R81665_SE16149::startUp();
    TestModule t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_module.moc"
