// The cooling-chamber map end to end: a whole "erp-host --pdf" process on the
// embedded demo database, for one line and one day with band mode, at several
// day sizes, on a database holding only that day and on one that also keeps
// earlier slaughter days of ordinary size. Prints wall and CPU time, peak
// memory, statements run, pages, PDF size and where the time went.
//
//   bench_camara [--heads 3000,12000,20000] [--history 120] [--runs 3] [--work DIR] [--module PATH]
//
// --module runs another build's module in this build's host, so that two
// builds are compared on the same databases, e.g. a copy of libR08.so kept
// from before a change.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    double wall = 0, cpu = 0, peakMb = 0;
    int pages = 0;
    qint64 pdfBytes = 0;
    QMap<QString, QPair<int, double>> steps;   // step -> count, seconds
    bool ok = false;
    QString output;
};

QString buildDir() { return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).canonicalFilePath(); }

// fork/exec/wait4: the child's own CPU time and peak memory.
Run runHost(const QStringList& args, const QMap<QString, QString>& env, const QString& timings)
{
    Run r;
    QFile::remove(timings);
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return r;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        for (auto it = env.begin(); it != env.end(); ++it)
            setenv(it.key().toLocal8Bit().constData(), it.value().toLocal8Bit().constData(), 1);
        std::vector<QByteArray> store;
        std::vector<char*> argv;
        for (const QString& a : args)
            store.push_back(a.toLocal8Bit());
        for (QByteArray& a : store)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    QByteArray out;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        out.append(buf, int(n));
    close(pipefd[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wall = clock.nsecsElapsed() / 1e9;
    r.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    r.peakMb = usage.ru_maxrss / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.output = QString::fromUtf8(out);
    const int open = r.output.lastIndexOf(QLatin1Char('('));
    if (open >= 0)
        r.pages = r.output.mid(open + 1).section(QLatin1Char(' '), 0, 0).toInt();
    QFile f(timings);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList p = line.split(QLatin1Char('\t'));
            if (p.size() == 3)
                r.steps[p[0]] = {r.steps[p[0]].first + p[1].toInt(), r.steps[p[0]].second + p[2].toDouble()};
        }
    }
    return r;
}

template <class T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("heads"), QStringLiteral("Head of the day, comma-separated (sides: twice as many)."), QStringLiteral("N,N"),
                 QStringLiteral("3000,12000,20000")});
    p.addOption({QStringLiteral("history"), QStringLiteral("Earlier days kept in the second database."), QStringLiteral("N"), QStringLiteral("120")});
    p.addOption({QStringLiteral("runs"), QStringLiteral("Runs per case; the median is printed."), QStringLiteral("N"), QStringLiteral("3")});
    p.addOption({QStringLiteral("work"), QStringLiteral("Folder for the databases (kept and reused)."), QStringLiteral("DIR"),
                 buildDir() + QStringLiteral("/bench-camara")});
    p.addOption({QStringLiteral("module"), QStringLiteral("The module the host loads (default: this build's)."), QStringLiteral("PATH")});
    p.process(app);
    const QString work = p.value(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString maker = buildDir() + QStringLiteral("/embedded/make-demo-db");
    const QString host = buildDir() + QStringLiteral("/host/erp-host");
    const int runs = std::max(1, p.value(QStringLiteral("runs")).toInt());
    QStringList moduleArgs;
    if (p.isSet(QStringLiteral("module"))) {
        const QFileInfo module(p.value(QStringLiteral("module")));
        if (!module.isFile()) {
            std::fprintf(stderr, "bench_camara: no module at %s\n", qPrintable(module.filePath()));
            return 1;
        }
        moduleArgs = {QStringLiteral("--module"), module.absoluteFilePath()};
        std::printf("module: %s\n", qPrintable(module.absoluteFilePath()));
    }

    std::printf("%-7s %-8s %8s %8s %8s %6s %6s %8s\n", "sides", "history", "wall s", "cpu s", "peak MB", "stmts", "pages", "PDF KB");
    for (const QString& h : p.value(QStringLiteral("heads")).split(QLatin1Char(','))) {
        for (int history : {0, p.value(QStringLiteral("history")).toInt()}) {
            const QString db = QStringLiteral("%1/h%2-d%3").arg(work, h).arg(history);
            const QString ini = db + QStringLiteral(".ini");
            // A database kept from a build of another schema version is made again.
            bool fits = QFile::exists(db + QStringLiteral("/SERVER.db"));
            if (fits) {
                QProcess check;
                check.start(maker, {QStringLiteral("--out"), db, QStringLiteral("--check")});
                fits = check.waitForFinished(-1) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
            }
            if (!fits) {
                QProcess make;
                make.start(maker, {QStringLiteral("--out"), db, QStringLiteral("--heads"), h, QStringLiteral("--days"), QStringLiteral("1"),
                                   QStringLiteral("--history"), QString::number(history), QStringLiteral("--date"), QStringLiteral("2026-03-05"),
                                   QStringLiteral("--settings"), ini, QStringLiteral("--force")});
                make.waitForFinished(-1);
                if (make.exitCode() != 0) {
                    std::fprintf(stderr, "make-demo-db failed: %s\n", make.readAllStandardError().constData());
                    return 1;
                }
            }
            const QString pdf = db + QStringLiteral(".pdf"), timings = db + QStringLiteral(".timings");
            const QMap<QString, QString> env{{QStringLiteral("R08_SETTINGS"), ini},
                                             {QStringLiteral("ERP_PASSWORD"), QStringLiteral("demo")},
                                             {QStringLiteral("R08_TIMINGS"), timings},
                                             {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}};
            std::vector<double> wall, cpu, peak;
            Run last;
            for (int i = 0; i < runs; ++i) {
                last = runHost(QStringList{host} + moduleArgs
                                   + QStringList{QStringLiteral("--server"), db, QStringLiteral("--pdf"), pdf, QStringLiteral("--line"),
                                                 QStringLiteral("1"), QStringLiteral("--date"), QStringLiteral("05/03/2026")},
                               env, timings);
                if (!last.ok) {
                    std::fprintf(stderr, "erp-host failed:\n%s\n", qPrintable(last.output));
                    return 1;
                }
                wall.push_back(last.wall);
                cpu.push_back(last.cpu);
                peak.push_back(last.peakMb);
            }
            int statements = 0;
            for (auto it = last.steps.begin(); it != last.steps.end(); ++it)
                if (it.key().startsWith(QLatin1String("Q_")))
                    statements += it.value().first;
            std::printf("%-7d %-8d %8.3f %8.3f %8.1f %6d %6d %8lld\n", h.toInt() * 2, history, median(wall), median(cpu), median(peak),
                        statements, last.pages, QFileInfo(pdf).size() / 1024);
            for (auto it = last.steps.begin(); it != last.steps.end(); ++it)
                std::printf("        %-50s %5d x %8.3f s\n", qPrintable(it.key()), it.value().first, it.value().second);
            std::fflush(stdout);
        }
    }
    std::printf("(medians of %d runs; the steps are the last run's; \"layout\" includes the statements the bands run)\n", runs);
    return 0;
}
