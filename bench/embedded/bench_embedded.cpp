// Figures of the embedded server: building a 20,000-head slaughter day, and the cost of
// the per-side package functions the report calls over such a day.
#include "DemoGenerator.h"
#include "ServerContract.h"
#include "ServerFiles.h"
#include "SqliteUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace embedded;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int heads = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("server"));

    demo::DemoOptions o;
    o.outDir = dir;
    o.seed = 1;
    o.headsPerDay = heads;
    o.days = 1;
    o.lastDay = QDate(2026, 3, 5);
    QElapsedTimer t;
    t.start();
    const demo::DemoSummary s = demo::generate(o);
    const double genMs = double(t.nsecsElapsed()) / 1e6;

    std::printf("Demo server, one slaughter day of %d head per line (%d head, %d lots, %d anomaly records):\n",
                heads, s.heads, s.lots, s.anomalies);
    std::printf("  generation: %.0f ms (%.1f us per head)\n", genMs, genMs * 1000.0 / s.heads);
    qint64 total = 0;
    QStringList files{catalogueFileName()};
    for (const QString& n : schemaNames())
        files << n + QStringLiteral(".db");
    for (const QString& f : files) {
        const qint64 size = QFileInfo(QDir(dir).filePath(f)).size();
        total += size;
        std::printf("  %-14s %9.1f KB\n", qPrintable(f), size / 1024.0);
    }
    std::printf("  %-14s %9.1f KB\n", "total", total / 1024.0);

    // Per-side package functions over the band-mode line's day, as the carcass list calls them.
    auto db = openServerFiles(dir);
    ServerSession session = logOn(db->handle(), QStringLiteral("DEMO"), QStringLiteral("demo"));
    registerServerRoutines(db->handle(), &session);
    struct Case { const char* name; const char* sql; };
    const Case cases[] = {
        {"plain scan of the sides (baseline)",
         "SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE R, (SELECT 'A' B UNION ALL SELECT 'B') S WHERE R.CODIGO_EMPRESA = 1"},
        {"CONCATENA_DESTINO_CAMARA",
         "SELECT COUNT(KORVA_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, S.B)) "
         "FROM KORVA_PEC.REGISTRO_ABATE R, (SELECT 'A' B UNION ALL SELECT 'B') S WHERE R.CODIGO_EMPRESA = 1"},
        {"CONCATENA_ANOMALIAS_PONTO_CTRL",
         "SELECT COUNT(KORVA_PEC__PKG_HISTORICO_ANOMALIA__CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, S.B)) "
         "FROM KORVA_PEC.REGISTRO_ABATE R, (SELECT 'A' B UNION ALL SELECT 'B') S WHERE R.CODIGO_EMPRESA = 1"},
    };
    std::printf("Package functions over the %d sides of the band-mode line:\n", heads * 2);
    double baseline = 0;
    for (const Case& c : cases) {
        sql::Stmt st(db->handle(), c.sql);
        t.restart();
        st.step();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (baseline == 0)
            baseline = ms;
        const qint64 rows = heads * 2;
        std::printf("  %-36s %8.1f ms  (%.2f us per side over the scan, %lld non-null)\n", c.name, ms,
                    (ms - (c.name == cases[0].name ? ms : baseline)) * 1000.0 / rows, static_cast<long long>(st.int64(0)));
    }
    releaseServerRoutines(db->handle());
    return 0;
}
