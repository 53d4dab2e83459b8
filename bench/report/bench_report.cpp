// Figures of the report engine on an R08-shaped report: page-model time,
// PDF write time, PDF size and peak memory, for 6,000 and 24,000 carcass rows.
// Usage: bench_report [rows...]   (default: 6000 24000)

#include "DocumentWriter.h"
#include "SyntheticReport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <cstdio>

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
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {6000, 24000};
    QTemporaryDir dir;

    // Warm-up: font database and first shaping are one-off costs of the process.
    {
        auto rep = bench::makeSyntheticR08({200, 2, 5});
        auto doc = rep->generate();
        report::writePdf(*doc, dir.filePath(QStringLiteral("warm.pdf")));
    }
    std::printf("%-8s %6s %10s %10s %10s %11s %12s %10s\n", "rows", "pages", "model s", "pdf s", "total s", "pdf KB",
                "KB/100 pp", "peak MB");
    for (int rows : sizes) {
        auto rep = bench::makeSyntheticR08({rows, 24, 10});
        QElapsedTimer t;
        t.start();
        auto doc = rep->generate();
        const double model = t.nsecsElapsed() / 1e9;
        const QString file = dir.filePath(QStringLiteral("r08-%1.pdf").arg(rows));
        t.restart();
        report::writePdf(*doc, file);
        const double pdf = t.nsecsElapsed() / 1e9;
        const double kb = QFileInfo(file).size() / 1024.0;
        size_t primitives = 0;
        for (int i = 0; i < doc->pageCount(); ++i)
            primitives += doc->page(i).items.size();
        std::printf("%-8d %6d %10.3f %10.3f %10.3f %11.0f %12.0f %10.1f   (%zu primitives)\n", rows, doc->pageCount(),
                    model, pdf, model + pdf, kb, kb * 100 / doc->pageCount(), peakMb(), primitives);
        std::fflush(stdout);
    }
    return 0;
}
