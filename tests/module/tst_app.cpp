// The module's application layer: formatting settings, module settings,
// message boxes, the error display and the host's parameter text.

#include "module/ParametrosConexao.h"
#include "platform/app/Ansi.h"
#include "platform/app/Error.h"
#include "platform/app/ErrorDisplay.h"
#include "platform/app/FormatSettings.h"
#include "platform/app/MessageBox.h"
#include "platform/app/ModuleSettings.h"
#include "platform/files/FileAccess.h"
#include "tests/support/ModalDriver.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestApp : public QObject {
    Q_OBJECT
private slots:
    void parameterText_data();
    void parameterText();
    void parameterTextIsAnsi();
    void strToFloatDef_data();
    void strToFloatDef();
    void shortDateFormat();
    void settingsFromIniAndEnvironment();
    void unknownDriverIsFlagged();
    void warningBoxIsModalWithOk();
    void errorDisplayShowsMessage();
    void errorDisplaySwallowsSilentAbort();
    void anonymousFileHasNoName();
    void othersMayWrite_data();
    void othersMayWrite();
private:
    // Changes the process-wide settings object, so a caller has to put the former separator back
    // itself.
    void setSeparator(QChar c) { app::formatSettings().decimalSeparator = c; }
};

void TestApp::parameterText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QByteArray std = "SERVER NAME=/srv/db\r\nUSER NAME=ana\r\nPASSWORD=x\r\nDEFAULT COMPANY=12\r\n";
    QTest::newRow("plain") << std << "SERVER NAME" << "/srv/db";
    QTest::newRow("company") << std << "DEFAULT COMPANY" << "12";
    QTest::newRow("lower-case key") << QByteArray("user name=ana\r\n") << "USER NAME" << "ana";
    QTest::newRow("mixed-case key") << QByteArray("User Name=ana\r\n") << "USER NAME" << "ana";
    QTest::newRow("value with =") << QByteArray("PASSWORD=a=b==c\r\n") << "PASSWORD" << "a=b==c";
    // The blank counts as part of the key, so a lookup of USER NAME finds nothing and gives an
    // empty value.
    QTest::newRow("blank before =") << QByteArray("USER NAME =ana\r\n") << "USER NAME" << "";
    // Blanks after the = belong to the value and survive; trimming them would alter a password
    // that begins or ends with one.
    QTest::newRow("blank after = kept") << QByteArray("USER NAME= ana \r\n") << "USER NAME" << " ana ";
    QTest::newRow("LF only") << QByteArray("SERVER NAME=s\nUSER NAME=u\nPASSWORD=p\n") << "PASSWORD" << "p";
    // A lone CR ends a line just as LF and CR LF do, so the second key is found here as well.
    QTest::newRow("CR only") << QByteArray("SERVER NAME=s\rUSER NAME=u\r") << "USER NAME" << "u";
    QTest::newRow("junk lines") << QByteArray("[section]\r\n; comment\r\ngarbage\r\n\r\nPASSWORD=p\r\n") << "PASSWORD" << "p";
    QTest::newRow("first occurrence wins") << QByteArray("PASSWORD=first\r\nPASSWORD=second\r\n") << "PASSWORD" << "first";
    // A missing key and a key with no value both compare equal to "", since QString's == treats
    // null and empty alike; these rows do not tell the two apart.
    QTest::newRow("missing key") << QByteArray("SERVER NAME=s\r\n") << "DEFAULT COMPANY" << "";
    QTest::newRow("empty value") << QByteArray("DEFAULT COMPANY=\r\n") << "DEFAULT COMPANY" << "";
    QTest::newRow("no final break") << QByteArray("USER NAME=u") << "USER NAME" << "u";
    QTest::newRow("empty text") << QByteArray("") << "USER NAME" << "";
}

void TestApp::parameterText()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Only a char pointer is passed, as a host would do, so the parser sees the text up to its
    // terminating NUL and not the array's length.
    QCOMPARE(conexao::valorParametro(conexao::linhasParametros(text.constData()), key), value);
}

void TestApp::parameterTextIsAnsi()
{
    // "Câmara" in Windows-1252: â is 0xE2.
    const QByteArray text("USER NAME=C\xE2mara\r\n");
    // The m after \xE2 is no hex digit, so the escape in the literal ends after one byte. A word
    // with a letter from a to f in that place would need the literal split in two.
    QCOMPARE(conexao::valorParametro(conexao::linhasParametros(text.constData()), QStringLiteral("USER NAME")), QStringLiteral("Câmara"));
    // A null text from the host gives no lines instead of a crash.
    QVERIFY(conexao::linhasParametros(nullptr).isEmpty());
    QCOMPARE(app::toAnsi(QStringLiteral("ç")), QByteArray("\xE7"));
}

void TestApp::strToFloatDef_data()
{
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("digits") << "," << "12" << 12.0;
    QTest::newRow("comma decimals") << "," << "12,5" << 12.5;
    // The dot is not skipped as a thousands mark: "12.5" under a comma locale gives the default 0,
    // neither 12.5 nor 125.
    QTest::newRow("dot with comma locale") << "," << "12.5" << 0.0;
    QTest::newRow("dot decimals") << "." << "12.5" << 12.5;
    QTest::newRow("comma with dot locale") << "." << "12,5" << 0.0;
    QTest::newRow("empty") << "," << "" << 0.0;
    // Blanks around the number are ignored, while any other stray character, as in "doze", rejects
    // the whole text.
    QTest::newRow("blanks around") << "," << " 7 " << 7.0;
    QTest::newRow("not a number") << "," << "doze" << 0.0;
    QTest::newRow("negative") << "," << "-3,25" << -3.25;
}

void TestApp::strToFloatDef()
{
    QFETCH(QString, sep);
    QFETCH(QString, text);
    QFETCH(double, expected);
    const QChar old = app::formatSettings().decimalSeparator;
    setSeparator(sep.at(0));
    // With 0 as the default, a rejected text and a real zero look the same; the rows that expect
    // 0.0 are all rejected texts.
    const double v = app::strToFloatDef(text, 0);
    // Restored before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leave the row's separator to later tests.
    setSeparator(old);
    QCOMPARE(v, expected);
}

void TestApp::shortDateFormat()
{
    app::FormatSettings& fs = app::formatSettings();
    // fs refers to the shared settings, so this has to be a copy; a second reference would change
    // along with fs and restore nothing.
    const app::FormatSettings old = fs;
    app::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    fs.dateSeparator = QLatin1Char('/');
    // The / in the pattern stands for dateSeparator and is not printed literally. With the same
    // pattern and '.' as separator, 5 March 2024 becomes 05.03.2024 below.
    QCOMPARE(app::formatShortDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    QCOMPARE(app::parseShortDate(QStringLiteral("05/03/2024")), QDate(2024, 3, 5));
    // A day that does not exist gives an invalid date; it is not carried over into March.
    QVERIFY(!app::parseShortDate(QStringLiteral("31/02/2024")).isValid());
    fs.dateSeparator = QLatin1Char('.');
    QCOMPARE(app::formatShortDate(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    // Assigning the whole struct restores the pattern and the separator together.
    fs = old;
}

void TestApp::settingsFromIniAndEnvironment()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("r08.ini"));
    {
        // The inner block matters: QSettings writes its changes out when it is destroyed, so the
        // file is complete before load() reads it.
        QSettings s(ini, QSettings::IniFormat);
        // Written in lower case on purpose: the name is matched without regard to case and still
        // gives DriverSetting::Odbc.
        s.setValue(QStringLiteral("R08/Driver"), QStringLiteral("qodbc"));
        s.setValue(QStringLiteral("R08/OdbcDriver"), QStringLiteral("Oracle 19 ODBC driver"));
        s.setValue(QStringLiteral("R08/SenhaRole"), QStringLiteral("FROMINI"));
        s.setValue(QStringLiteral("R08/Printer"), QStringLiteral("Expedicao"));
    }
    qputenv("R08_SETTINGS", ini.toLocal8Bit());
    // The overrides are removed first, so that the values compared below can come only from the
    // INI.
    qunsetenv("R08_DRIVER");
    qunsetenv("R08_SENHA_ROLE");
    qunsetenv("R08_ODBC_DRIVER");
    qunsetenv("R08_PRINTER");
    app::ModuleSettings s = app::ModuleSettings::load();
    QCOMPARE(s.iniPath, ini);
    QCOMPARE(s.driver, app::DriverSetting::Odbc);
    QCOMPARE(s.odbcDriver, QStringLiteral("Oracle 19 ODBC driver"));
    QCOMPARE(s.senhaRole, QStringLiteral("FROMINI"));
    QCOMPARE(s.printer, QStringLiteral("Expedicao"));

    // The INI stays as it was, so each changed value shows the environment taking precedence over
    // the file.
    qputenv("R08_DRIVER", "EMBEDDED");
    qputenv("R08_SENHA_ROLE", "FROMENV");
    qputenv("R08_PRINTER", "");
    s = app::ModuleSettings::load();
    QCOMPARE(s.driver, app::DriverSetting::Embedded);
    QCOMPARE(s.senhaRole, QStringLiteral("FROMENV"));
    QCOMPARE(s.printer, QString());   // set but empty still overrides
    qunsetenv("R08_DRIVER");
    qunsetenv("R08_SENHA_ROLE");
    qunsetenv("R08_PRINTER");
    qunsetenv("R08_SETTINGS");
}

void TestApp::unknownDriverIsFlagged()
{
    // A path with no file behind it keeps INI values out, so the driver comes from the environment
    // or from the built-in default.
    qputenv("R08_SETTINGS", "/nonexistent/r08.ini");
    qputenv("R08_DRIVER", "MYSQL");
    const app::ModuleSettings s = app::ModuleSettings::load();
    // load() does not throw on an unknown name; it clears driverValid and leaves it to the caller
    // to refuse the driver.
    QVERIFY(!s.driverValid);
    qunsetenv("R08_DRIVER");
    const app::ModuleSettings d = app::ModuleSettings::load();
    QVERIFY(d.driverValid);
    QCOMPARE(d.driver, app::DriverSetting::Embedded);   // no INI: the embedded default
    qunsetenv("R08_SETTINGS");
}

void TestApp::warningBoxIsModalWithOk()
{
    QList<ModalSeen> seen;
    // Has to be armed before the box opens: showWarning blocks in the box's own event loop, and
    // the timer fires inside that loop. It looks every 20 ms, so with 200 retries it gives up
    // after about four seconds.
    closeNextModal(&seen);
    app::showWarning(QStringLiteral("Cuidado!"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("Atenção"));
    QCOMPARE(seen[0].text, QStringLiteral("Cuidado!"));
}

void TestApp::errorDisplayShowsMessage()
{
    QList<ModalSeen> seen;
    closeNextModal(&seen);
    // runGuarded catches the exception, shows it in a modal box and returns false, so the call
    // comes back only once the watcher has pressed OK.
    const bool ok = app::runGuarded([] { throw app::Error(QStringLiteral("Falhou aqui")); });
    QVERIFY(!ok);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("Erro"));
    QCOMPARE(seen[0].text, QStringLiteral("Falhou aqui"));
}

void TestApp::errorDisplaySwallowsSilentAbort()
{
    QList<ModalSeen> seen;
    // Five retries make six looks 20 ms apart, about 120 ms in all. That fits in the 200 ms wait
    // below, so the timer chain has ended before `seen`, a local it points to, goes out of scope.
    closeNextModal(&seen, 5);
    const bool ok = app::runGuarded([] { throw app::SilentAbort(); });
    QVERIFY(!ok);
    QTest::qWait(200);   // let the watcher give up: nothing modal appeared
    QVERIFY(seen.isEmpty());
    // Work that throws nothing returns true, which sets it apart from a silent abort: that shows
    // nothing either, but returns false.
    QVERIFY(app::runGuarded([] {}));
}

// A scratch file of an export: reachable by its path while open, yet no
// name in the temporary folder, so a killed program leaves nothing there.
void TestApp::anonymousFileHasNoName()
{
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // TMPDIR is redirected only around the constructor, so the folder listed at the end is the one
    // where a named scratch file would have appeared.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    files::AnonymousFile scratch;
    qputenv("TMPDIR", oldTemp);
    QVERIFY2(scratch.isOpen(), qPrintable(scratch.errorString()));
    // The path is opened anew for writing and again for reading; getting "abc" back proves that
    // both opens reach the same live file.
    QFile w(scratch.path());
    QVERIFY(w.open(QIODevice::WriteOnly));
    QCOMPARE(w.write("abc"), 3);
    w.close();
    QFile r(scratch.path());
    QVERIFY(r.open(QIODevice::ReadOnly));
    QCOMPARE(r.readAll(), QByteArray("abc"));
    // Hidden and system entries are listed too, so that a dot file or a dangling link would also
    // count as something left behind.
    QVERIFY(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

// Modes are octal. The expected text names who has the access and repeats the mode; an empty text
// means that nobody but the owner has it.
void TestApp::othersMayWrite_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("writers");
    QTest::addColumn<QString>("readers");
    QTest::newRow("owner only") << 0600 << "" << "";
    QTest::newRow("others read") << 0644 << "" << "group and others may read (mode 0644)";
    // The group digit 6 is read (4) plus write (2), so both checks report the group, while others
    // have 0 and are not mentioned.
    QTest::newRow("group writes") << 0660 << "group may write (mode 0660)" << "group may read (mode 0660)";
    // Others hold only the write bit (2), so the file counts as writable by them but not as
    // readable.
    QTest::newRow("anyone writes") << 0602 << "others may write (mode 0602)" << "";
}

void TestApp::othersMayWrite()
{
    QFETCH(int, mode);
    QFETCH(QString, writers);
    QFETCH(QString, readers);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // chmod sets the exact mode; permissions given when a file is created would be reduced by the
    // process's umask.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    QCOMPARE(files::writableByOthers(path), writers);
    QCOMPARE(files::readableByOthers(path), readers);
    QVERIFY(files::ownedByCurrentUser(path));
    // An empty result means success. The 0600 row shows that restricting an already private file
    // succeeds as well.
    QCOMPARE(files::restrictToOwner(path), QString());
    QCOMPARE(files::writableByOthers(path), QString());
    QCOMPARE(files::readableByOthers(path), QString());
}

// QTEST_MAIN supplies the application object; the message boxes and closeNextModal's timers on
// qApp cannot work without it.
QTEST_MAIN(TestApp)
#include "tst_app.moc"
