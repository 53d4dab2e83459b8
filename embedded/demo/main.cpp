// make-demo-db: creates an embedded server folder with the demo plant and,
// optionally, the module's settings file pointing at it.
#include "DemoGenerator.h"
#include "ServerChecks.h"
#include "ServerContract.h"
#include "ServerFiles.h"
#include "SqliteUtil.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "make-demo-db: %s\n", qPrintable(message));
    return 1;
}

int intOption(const QCommandLineParser& p, const QString& name, int fallback, bool& ok)
{
    if (!p.isSet(name))
        return fallback;
    return p.value(name).toInt(&ok);
}

// Whether the folder holds a complete server that this build can open.
int check(const QString& dir)
{
    try {
        embedded::checkServerFolder(dir);
        const auto files = embedded::openServerFiles(dir);
        embedded::checkServerFile(files->handle(), QStringLiteral("main"));
        for (const QString& s : embedded::schemaNames())
            embedded::checkServerFile(files->handle(), s);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    std::printf("%s holds a server of schema version %d\n", qPrintable(QDir(dir).absolutePath()), embedded::kSchemaVersion);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("make-demo-db"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Creates an embedded server folder holding a demo beef plant: companies, production lines,\n"
        "cooling chambers, lots and slaughter days. The demo user DEMO is granted the demo companies."));
    p.addHelpOption();
    p.addOption({QStringLiteral("out"), QStringLiteral("Server folder to create."), QStringLiteral("DIR")});
    p.addOption({QStringLiteral("settings"), QStringLiteral("Module settings file (INI) to write: driver and role password."), QStringLiteral("INI")});
    p.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the demo data (default 1)."), QStringLiteral("N"), QStringLiteral("1")});
    p.addOption({QStringLiteral("heads"), QStringLiteral("Head slaughtered per line and day (default: 1,500 to 3,000 drawn from the seed)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("days"), QStringLiteral("Number of slaughter days (default 3)."), QStringLiteral("N"), QStringLiteral("3")});
    p.addOption({QStringLiteral("history"), QStringLiteral("Earlier slaughter days of ordinary size (1,500 to 3,000 head per line) kept before them, as a plant's database keeps (default 0)."),
                 QStringLiteral("N"), QStringLiteral("0")});
    p.addOption({QStringLiteral("date"), QStringLiteral("Last slaughter day, yyyy-MM-dd (default: yesterday, the last complete day)."), QStringLiteral("DATE")});
    p.addOption({QStringLiteral("password"), QStringLiteral("Password of the user DEMO (default \"demo\")."), QStringLiteral("P")});
    p.addOption({QStringLiteral("force"), QStringLiteral("Replace a server already in the folder.")});
    p.addOption({QStringLiteral("check"), QStringLiteral("Create nothing: exit 0 when the folder holds a complete server of this build's schema version, 1 (saying why) otherwise.")});
    p.process(app);

    if (!p.isSet(QStringLiteral("out")) || p.value(QStringLiteral("out")).trimmed().isEmpty())
        return fail(QStringLiteral("--out DIR is required (see --help)"));
    if (p.isSet(QStringLiteral("check")))
        return check(p.value(QStringLiteral("out")));

    embedded::demo::DemoOptions o;
    o.outDir = p.value(QStringLiteral("out"));
    bool ok = true;
    o.seed = p.value(QStringLiteral("seed")).toUInt(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed needs a whole number, not '%1'").arg(p.value(QStringLiteral("seed"))));
    o.headsPerDay = intOption(p, QStringLiteral("heads"), 0, ok);
    if (!ok || (p.isSet(QStringLiteral("heads")) && o.headsPerDay < 1))
        return fail(QStringLiteral("--heads needs a whole number above 0, not '%1'").arg(p.value(QStringLiteral("heads"))));
    o.historyDays = intOption(p, QStringLiteral("history"), 0, ok);
    if (!ok || o.historyDays < 0)
        return fail(QStringLiteral("--history needs a whole number, not '%1'").arg(p.value(QStringLiteral("history"))));
    o.days = intOption(p, QStringLiteral("days"), 3, ok);
    if (!ok)
        return fail(QStringLiteral("--days needs a whole number, not '%1'").arg(p.value(QStringLiteral("days"))));
    if (p.isSet(QStringLiteral("date"))) {
        o.lastDay = QDate::fromString(p.value(QStringLiteral("date")), QStringLiteral("yyyy-MM-dd"));
        if (!o.lastDay.isValid())
            return fail(QStringLiteral("--date needs a date written yyyy-MM-dd, not '%1'").arg(p.value(QStringLiteral("date"))));
    }
    const bool ownPassword = p.isSet(QStringLiteral("password"));
    if (ownPassword) {
        o.userPassword = p.value(QStringLiteral("password"));
        if (o.userPassword.isEmpty())
            return fail(QStringLiteral("--password must not be empty"));
    }
    o.force = p.isSet(QStringLiteral("force"));
    o.settingsFile = p.value(QStringLiteral("settings"));

    try {
        const embedded::demo::DemoSummary s = embedded::demo::generate(o);
        std::printf("Demo server created in %s\n", qPrintable(QDir(o.outDir).absolutePath()));
        std::printf("  %d companies, %d production lines, %d chambers (%d active cooling chambers)\n",
                    s.companies, s.lines, s.chambers, s.coolingChambers);
        std::printf("  slaughter days %s to %s: %d lots, %d head, %d anomaly records\n",
                    qPrintable(s.firstDay.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(s.lastDay.toString(QStringLiteral("dd/MM/yyyy"))),
                    s.lots, s.heads, s.anomalies);
        if (p.isSet(QStringLiteral("settings")))
            std::printf("  module settings written to %s (role password stored there only)\n", qPrintable(p.value(QStringLiteral("settings"))));
        else
            std::fprintf(stderr, "make-demo-db: no --settings given: the role password was not kept, so the module "
                                 "cannot enable the role on this server\n");
        // A demo database's password is demo data; one chosen by the user is not echoed.
        if (ownPassword)
            std::printf("  user: %s  password: the one given with --password\n", qPrintable(o.userName));
        else
            std::printf("  user: %s  password: %s\n", qPrintable(o.userName), qPrintable(o.userPassword));
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}
