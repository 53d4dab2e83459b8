// The preview at plant scale, as a user meets it: the report form on a large
// day, "&Visualiza" pressed, and the time until the first page is painted in
// the preview; then the preview closed while the report still generates, and
// the time until the form is back. Uses a database bench_camara made (line 1,
// 05/03/2026); run under QT_QPA_PLATFORM=offscreen.
//
//   bench_preview --db DIR [--runs 3]

#include "forms/U_Preview7.h"
#include "module/R81665_SE16149.h"
#include "platform/report/BandedReport.h"
#include "platform/report/PageModel.h"
#include "platform/report/viewer/ReportViewer.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/LookupComboBox.h"
#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Marks the first paint of the preview's viewer after the first page exists.
class FirstPaint : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    double pageReady = -1, shown = -1;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (pageReady >= 0 && shown < 0 && e->type() == QEvent::Paint) {
            for (QObject* p = o; p; p = p->parent())
                if (qobject_cast<report::ReportViewer*>(p)) {
                    shown = clock->nsecsElapsed() / 1e6;
                    break;
                }
        }
        return false;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("db"), QStringLiteral("Server folder made by bench_camara (its .ini beside it)."), QStringLiteral("DIR")});
    p.addOption({QStringLiteral("runs"), QStringLiteral("Runs; the median is printed."), QStringLiteral("N"), QStringLiteral("3")});
    p.process(app);
    const QString db = QFileInfo(p.value(QStringLiteral("db"))).absoluteFilePath();
    if (!QFileInfo::exists(db + QStringLiteral("/SERVER.db"))) {
        std::fprintf(stderr, "bench_preview: --db must name a server folder made by bench_camara\n");
        return 1;
    }
    qputenv("R08_SETTINGS", (db + QStringLiteral(".ini")).toLocal8Bit());
    R81665_SE16149::startUp();
    DBSyncXE(nullptr, nullptr, ("SERVER NAME=" + db.toLocal8Bit() + "\r\nUSER NAME=DEMO\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1\r\n").constData());

    std::vector<double> firstPage, painted, closing;
    const int runs = std::max(1, p.value(QStringLiteral("runs")).toInt());
    for (int run = 0; run < runs; ++run) {
        TF_RMapeamentoCamaraResfriamentoV7 form;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return 1;
        form.cxDateEditDataAbate->setDate(QDate(2026, 3, 5));
        form.DBLookupComboBoxLinha->setKeyValue(1.0);

        QElapsedTimer clock;
        FirstPaint watch;
        watch.clock = &clock;
        app.installEventFilter(&watch);
        QObject::connect(&form.ppRel(), &report::Report::documentStarted, &form, [&](report::Document* doc) {
            QObject::connect(doc, &report::Document::pageAdded, &form, [&](int page) {
                if (page == 0 && watch.pageReady < 0)
                    watch.pageReady = clock.nsecsElapsed() / 1e6;
            });
        });
        double closeAsked = -1;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* preview = qobject_cast<TCF_Preview7*>(QApplication::activeModalWidget());
            if (preview && watch.shown >= 0 && closeAsked < 0) {
                closeAsked = clock.nsecsElapsed() / 1e6;
                preview->close();
            }
        });
        poll.start();
        clock.start();
        form.B_Visualiza->click();   // returns when the preview is closed
        const double back = clock.nsecsElapsed() / 1e6;
        poll.stop();
        app.removeEventFilter(&watch);
        if (watch.shown < 0) {
            std::fprintf(stderr, "bench_preview: the preview showed no page\n");
            return 1;
        }
        firstPage.push_back(watch.pageReady);
        painted.push_back(watch.shown);
        closing.push_back(back - closeAsked);
    }
    std::printf("first page in the model %8.1f ms\nfirst page painted      %8.1f ms\nclosed while generating %8.1f ms\n"
                "(medians of %d runs, from pressing \"&Visualiza\")\n",
                median(firstPage), median(painted), median(closing), runs);
    LibExit();
    return 0;
}
