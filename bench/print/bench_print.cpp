// Printing the cooling-chamber map against exporting it: whole "erp-host
// --print" processes sending a big day to a print queue of a scheduler of the
// benchmark's own, against "erp-host --pdf" of the same day. Prints, median
// of the runs: the process's wall time, the output step (the PDF file written
// / the job until the print system took it whole), their ratio, and the job's
// size as the scheduler counted it.
//
// The queue is stopped while it runs: the scheduler takes each job whole and
// keeps it, and the machine is not busy rendering hundreds of pages between
// runs; the jobs are cancelled at the end.
//
//   bench_print [--heads 20000] [--runs 5] [--work DIR]

#include "tests/support/PrintQueue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString buildDir() { return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).canonicalFilePath(); }

struct Run {
    double wall = 0;
    double step = 0;    // the output step, from the host's timings
    QString output;
    bool ok = false;
};

Run runHost(const QStringList& args, QProcessEnvironment env, const QString& timings, const QString& step)
{
    Run r;
    QFile::remove(timings);
    env.insert(QStringLiteral("R08_TIMINGS"), timings);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(buildDir() + QStringLiteral("/host/erp-host"), args);
    p.waitForFinished(-1);
    r.wall = clock.nsecsElapsed() / 1e9;
    r.output = QString::fromUtf8(p.readAll());
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QFile f(timings);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (const QStringList parts = line.split(QLatin1Char('\t')); parts.size() == 3 && parts[0] == step)
                r.step += parts[2].toDouble();
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("heads"), QStringLiteral("Head of the day (sides: twice as many)."), QStringLiteral("N"),
                 QStringLiteral("20000")});
    p.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each; the median is printed."), QStringLiteral("N"),
                 QStringLiteral("5")});
    p.addOption({QStringLiteral("work"), QStringLiteral("Folder for the database (kept and reused)."), QStringLiteral("DIR"),
                 buildDir() + QStringLiteral("/bench-print")});
    p.process(app);
    const QString heads = p.value(QStringLiteral("heads"));
    const int runs = std::max(1, p.value(QStringLiteral("runs")).toInt());
    const QString work = p.value(QStringLiteral("work"));
    QDir().mkpath(work);

    const QString queueName = QStringLiteral("R08-BENCH");
    PrintQueue queue({queueName});
    if (!queue.error().isEmpty()) {
        std::fprintf(stderr, "no print system: %s\n", qPrintable(queue.error()));
        return 1;
    }
    if (const QString failed = queue.stop(queueName); !failed.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failed));
        return 1;
    }

    const QString maker = buildDir() + QStringLiteral("/embedded/make-demo-db");
    const QString db = QStringLiteral("%1/h%2").arg(work, heads), ini = db + QStringLiteral(".ini");
    bool fits = QFile::exists(db + QStringLiteral("/SERVER.db"));
    if (fits) {
        QProcess check;
        check.start(maker, {QStringLiteral("--out"), db, QStringLiteral("--check")});
        fits = check.waitForFinished(-1) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
    }
    if (!fits) {
        QProcess make;
        make.start(maker, {QStringLiteral("--out"), db, QStringLiteral("--heads"), heads, QStringLiteral("--days"),
                           QStringLiteral("1"), QStringLiteral("--history"), QStringLiteral("0"), QStringLiteral("--date"),
                           QStringLiteral("2026-03-05"), QStringLiteral("--settings"), ini, QStringLiteral("--force")});
        make.waitForFinished(-1);
        if (make.exitCode() != 0) {
            std::fprintf(stderr, "make-demo-db failed: %s\n", make.readAllStandardError().constData());
            return 1;
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R08_SETTINGS"), ini);
    env.insert(QStringLiteral("ERP_PASSWORD"), QStringLiteral("demo"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CUPS_SERVER"), queue.socket());
    const QStringList request{QStringLiteral("--server"), db, QStringLiteral("--line"), QStringLiteral("1"),
                              QStringLiteral("--date"), QStringLiteral("05/03/2026")};
    const QString pdf = db + QStringLiteral(".pdf"), timings = db + QStringLiteral(".timings");

    std::vector<double> pdfWall, pdfStep, printWall, printStep;
    int lastJob = 0;
    QString printed;
    for (int i = 0; i < runs; ++i) {
        const Run e = runHost(request + QStringList{QStringLiteral("--pdf"), pdf}, env, timings, QStringLiteral("PDF"));
        const Run j = runHost(request + QStringList{QStringLiteral("--print"), QStringLiteral("--printer"), queueName},
                              env, timings, QStringLiteral("print job (until the print system took it)"));
        if (!e.ok || !j.ok) {
            std::fprintf(stderr, "erp-host failed:\n%s\n%s\n", qPrintable(e.output), qPrintable(j.output));
            queue.cancelAll(queueName);
            return 1;
        }
        pdfWall.push_back(e.wall);
        pdfStep.push_back(e.step);
        printWall.push_back(j.wall);
        printStep.push_back(j.step);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("job (\\d+) \\((\\d+) page")).match(j.output);
        lastJob = m.captured(1).toInt();
        printed = m.captured(2);
    }
    const QString kOctets = PrintQueue::jobAttribute(lastJob, "job-k-octets");
    queue.cancelAll(queueName);

    std::printf("day of %d sides, %s pages; medians of %d runs\n", heads.toInt() * 2, qPrintable(printed), runs);
    std::printf("%-34s %10s %10s\n", "", "process s", "output s");
    std::printf("%-34s %10.3f %10.3f\n", "erp-host --pdf (file written)", median(pdfWall), median(pdfStep));
    std::printf("%-34s %10.3f %10.3f\n", "erp-host --print (job taken)", median(printWall), median(printStep));
    std::printf("%-34s %10.2f %10.2f\n", "print / PDF", median(printWall) / median(pdfWall),
                median(printStep) / std::max(1e-9, median(pdfStep)));
    std::printf("job size: %s KB as the scheduler counted it; the PDF file: %lld KB\n", qPrintable(kOctets),
                QFileInfo(pdf).size() / 1024);
    return 0;
}
