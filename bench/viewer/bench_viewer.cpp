// Figures of the preview's viewer on an R08-shaped report: time until the
// first page is painted (the generation still running), time of the whole
// generation, time to paint a page, and memory before and after paging
// through every page (the viewer keeps no page pictures). Then the thumbnail
// strip beside it: time to paint the thumbnails in view, to scroll a
// screenful, and memory with the strip open; and how long a cancel takes to
// stop a generation.
// Usage: bench_viewer [rows...]   (default: 6000 24000 40000)

#include "SyntheticReport.h"
#include "platform/report/viewer/ReportViewer.h"
#include "platform/report/viewer/ThumbnailStrip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>

#include <sys/resource.h>
#include <cstdio>

namespace {

double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

double currentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toDouble() * 4096 / (1024.0 * 1024.0);
}

// Notes when the viewer's page area first paints a page.
class FirstPaint : public QObject {
public:
    FirstPaint(report::ReportViewer* viewer, QElapsedTimer* clock) : m_viewer(viewer), m_clock(clock) {}
    double seconds = -1;
    int pagesAtThatTime = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && seconds < 0 && m_viewer->pageCount() > 0) {
            // Let the paint happen first, then read the clock.
            m_viewer->viewport()->removeEventFilter(this);
            QCoreApplication::sendEvent(o, e);
            seconds = m_clock->nsecsElapsed() / 1e9;
            pagesAtThatTime = m_viewer->pageCount();
            return true;
        }
        return false;
    }

private:
    report::ReportViewer* m_viewer;
    QElapsedTimer* m_clock;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {6000, 24000, 40000};

    report::ReportViewer viewer;
    viewer.resize(1280, 800);
    viewer.show();
    QCoreApplication::processEvents();

    // Warm-up: fonts and first shaping are one-off costs of the process.
    {
        auto rep = bench::makeSyntheticR08({200, 2, 5});
        viewer.setReport(rep.get());
        viewer.printToDevices();
        viewer.viewport()->repaint();
        viewer.setReport(nullptr);
        viewer.setDocument(nullptr);
    }

    std::printf("%-7s %6s %14s %12s %12s %12s %12s %12s\n", "rows", "pages", "first page s", "generate s",
                "paint ms/pg", "RSS doc MB", "RSS paged MB", "peak MB");
    for (int rows : sizes) {
        auto rep = bench::makeSyntheticR08({rows, 24, 10});
        viewer.setReport(rep.get());
        QElapsedTimer clock;
        FirstPaint probe(&viewer, &clock);
        viewer.viewport()->installEventFilter(&probe);
        clock.start();
        viewer.printToDevices();
        const double generate = clock.nsecsElapsed() / 1e9;
        viewer.viewport()->removeEventFilter(&probe);
        QCoreApplication::processEvents();
        const double rssDoc = currentMb();

        // Page through the whole report, painting each page.
        QElapsedTimer paint;
        paint.start();
        for (int p = 1; p <= viewer.pageCount(); ++p) {
            viewer.gotoPage(p);
            viewer.viewport()->repaint();
        }
        const double perPage = paint.nsecsElapsed() / 1e6 / qMax(1, viewer.pageCount());
        const double rssPaged = currentMb();
        std::printf("%-7d %6d %14.3f %12.3f %12.2f %12.1f %12.1f %12.1f   (first paint with %d page(s) laid out)\n",
                    rows, viewer.pageCount(), probe.seconds, generate, perPage, rssDoc, rssPaged, peakMb(),
                    probe.pagesAtThatTime);
        std::fflush(stdout);
        viewer.setReport(nullptr);
        viewer.setDocument(nullptr);
    }

    // The strip beside the viewer, as in the preview.
    QWidget window;
    window.resize(1280, 800);
    auto* lay = new QHBoxLayout(&window);
    auto* strip = new report::ThumbnailStrip(&viewer);
    strip->setFixedWidth(180);
    lay->addWidget(strip);
    lay->addWidget(&viewer);
    window.show();
    QCoreApplication::processEvents();
    std::printf("\nthumbnails (strip %dx%d)\n%-7s %6s %16s %18s %14s %12s %12s\n", strip->width(), strip->height(), "rows",
                "pages", "in view ms (n)", "scroll ms/screen", "strip KB", "RSS MB", "peak MB");
    for (int rows : sizes) {
        auto rep = bench::makeSyntheticR08({rows, 24, 10});
        viewer.setReport(rep.get());
        viewer.printToDevices();
        QCoreApplication::processEvents();
        // In view after opening: painted from the page model, none kept yet
        // for this document but those that came in while it generated.
        strip->verticalScrollBar()->setValue(strip->verticalScrollBar()->maximum() / 2);
        const int before = strip->renderCount();
        QElapsedTimer t;
        t.start();
        strip->viewport()->repaint();
        const double inView = t.nsecsElapsed() / 1e6;
        const int painted = strip->renderCount() - before;
        // Scrolling screen by screen through 20 screens.
        t.restart();
        const int screens = 20;
        for (int i = 0; i < screens; ++i) {
            strip->verticalScrollBar()->setValue(strip->verticalScrollBar()->value() + strip->viewport()->height());
            strip->viewport()->repaint();
        }
        const double perScreen = t.nsecsElapsed() / 1e6 / screens;
        std::printf("%-7d %6d %10.1f (%2d) %18.1f %14.0f %12.1f %12.1f\n", rows, viewer.pageCount(), inView, painted,
                    perScreen, strip->cachedBytes() / 1024.0, currentMb(), peakMb());
        std::fflush(stdout);
        viewer.setReport(nullptr);
        viewer.setDocument(nullptr);
    }

    // Cancel: a request due at a given time (as a click would be), and when
    // the generation returned, stopped.
    std::printf("\ncancel\n%-7s %12s %16s %12s\n", "rows", "due at ms", "stopped ms after", "pages kept");
    for (int rows : sizes) {
        for (int dueMs : {20, 200}) {
            auto rep = bench::makeSyntheticR08({rows, 24, 10});
            rep->serveInputWhileGenerating = true;
            viewer.setReport(rep.get());
            QElapsedTimer clock;
            QTimer request;
            request.setSingleShot(true);
            request.setTimerType(Qt::PreciseTimer);
            QObject::connect(&request, &QTimer::timeout, [&] { rep->cancel(); });
            clock.start();
            request.start(dueMs);
            auto doc = rep->generate();
            const double stopped = clock.nsecsElapsed() / 1e6 - dueMs;
            std::printf("%-7d %12d %16.1f %12d%s\n", rows, dueMs, stopped, doc->pageCount(),
                        doc->isCancelled() ? "" : "   (ended before the request)");
            std::fflush(stdout);
            viewer.setReport(nullptr);
        }
    }
    // The viewer lives on the stack: out of the window before it goes.
    lay->removeWidget(&viewer);
    viewer.setParent(nullptr);
    return 0;
}
