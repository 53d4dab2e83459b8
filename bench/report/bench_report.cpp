// Figures of the report engine on an R08-shaped report: page-model time,
// PDF write time, PDF size, peak memory and the time until the first page is
// published, for 6,000, 12,000 and 24,000 carcass rows. Times in seconds:
// wall clock, and CPU time (the machine is shared): the model's on its
// thread, the PDF's over the whole process (it is drawn on two threads).
// Usage: bench_report [rows...] [--keep folder]

#include "DocumentWriter.h"
#include "SyntheticReport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <cstdio>
#include <ctime>

// CPU time of this thread: the machine is shared, wall time is noisy.
static double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The PDF is written on two threads: its CPU time is the whole process's.
static double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

static double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Usage: bench_report [rows...] [--keep folder]: --keep leaves the PDFs there to look at.
    QList<int> sizes;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--keep" && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else
            sizes << QByteArray(argv[i]).toInt();
    }
    if (sizes.isEmpty())
        sizes = {6000, 12000, 24000};
    QTemporaryDir tmp;
    const QDir dir(keep.isEmpty() ? tmp.path() : keep);

    // Warm-up: font database and first shaping are one-off costs of the process.
    {
        auto rep = bench::makeSyntheticR08({200, 2, 5});
        auto doc = rep->generate();
        report::writePdf(*doc, dir.filePath(QStringLiteral("warm.pdf")));
    }
    std::printf("%-7s %6s %9s %9s %9s %9s %9s %8s %10s %9s\n", "rows", "pages", "model", "pdf", "total", "cpu total",
                "first pg", "pdf KB", "KB/100 pp", "peak MB");
    std::printf("(times in s; \"model MB\": size of the page model, estimated)\n");
    for (int rows : sizes) {
        auto rep = bench::makeSyntheticR08({rows, 24, 10});
        QElapsedTimer t;
        double firstPage = -1;
        QObject::connect(rep.get(), &report::Report::statusChanged, [&] {
            if (firstPage < 0)
                firstPage = t.nsecsElapsed() / 1e9;
        });
        t.start();
        double c0 = cpuSeconds();
        auto doc = rep->generate();
        const double model = t.nsecsElapsed() / 1e9;
        const double modelCpu = cpuSeconds() - c0;
        const double modelPeak = peakMb();
        const QString file = dir.filePath(QStringLiteral("r08-%1.pdf").arg(rows));
        t.restart();
        c0 = processCpuSeconds();
        report::writePdf(*doc, file);
        const double pdf = t.nsecsElapsed() / 1e9;
        const double pdfCpu = processCpuSeconds() - c0;
        const double kb = QFileInfo(file).size() / 1024.0;
        // Shared texts and styles count once.
        size_t primitives = 0;
        double modelBytes = 0;
        QSet<const void*> shared;
        for (int i = 0; i < doc->pageCount(); ++i) {
            const auto& items = doc->page(i).items;
            primitives += items.size();
            modelBytes += double(items.capacity()) * sizeof(report::Primitive);
            for (const auto& p : items) {
                if (!p.text.isEmpty() && !shared.contains(p.text.constData())) {
                    shared.insert(p.text.constData());
                    modelBytes += p.text.size() * 2 + 32;   // text payload and its header
                }
                if (!shared.contains(&p.style())) {
                    shared.insert(&p.style());
                    modelBytes += sizeof(report::PrimitiveStyle);
                }
            }
        }
        const double docMb = modelBytes / 1048576.0;
        std::printf("%-7d %6d %9.3f %9.3f %9.3f %9.3f %9.3f %8.0f %10.0f %9.1f   (%zu primitives, model MB %.1f, peak MB after model %.1f; cpu model %.3f, pdf %.3f)\n",
                    rows, doc->pageCount(), model, pdf, model + pdf, modelCpu + pdfCpu, firstPage, kb,
                    kb * 100 / doc->pageCount(), peakMb(), primitives, docMb, modelPeak, modelCpu, pdfCpu);
        std::fflush(stdout);
    }
    return 0;
}
