// The viewer widget on its own: paging, zoom, early pages, errors, painting,
// printing through the report, its keys, the text finder and the thumbnails.

#include "FakeReport.h"
#include "platform/report/viewer/ReportViewer.h"
#include "platform/report/viewer/TextFinder.h"
#include "platform/report/viewer/ThumbnailStrip.h"

#include <QScrollBar>
#include <QtTest>

using report::ReportViewer;
using Zoom = ReportViewer::ZoomSetting;

namespace {

// Counts the Paint events of the widget it is installed on, so a test can tell how often that
// widget was repainted up to a given moment.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on; true would swallow it and the widget would never
        // paint.
        return false;
    }
};

} // namespace

// Qt Test runs each private slot as a test, except cleanup() and the _data slots, which supply the
// rows for the slot of the same name.
class TestViewer : public QObject {
    Q_OBJECT
    std::unique_ptr<ReportViewer> viewer;
    // Members die in reverse order of declaration, which would take the report before the viewer
    // that was given its raw pointer; cleanup() therefore frees them explicitly, viewer first.
    std::unique_ptr<FakeReport> rep;

    // Builds a shown viewer with a report attached but nothing generated; the tests call
    // printToDevices() themselves, after setting any hooks. It expects both pointers empty, as
    // cleanup() leaves them.
    void make(int pages)
    {
        rep = std::make_unique<FakeReport>(pages);
        viewer = std::make_unique<ReportViewer>();
        viewer->resize(800, 600);
        viewer->show();
        // The window has to be exposed before paint events reach it, and the tests that count
        // paints depend on those.
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        viewer->setReport(rep.get());
    }

private slots:
    // Qt Test calls this after each test and each data row, also after a failed one, so no state
    // carries over.
    void cleanup()
    {
        viewer.reset();
        rep.reset();
    }

    void pagingAndStatus()
    {
        make(5);
        QSignalSpy pages(viewer.get(), &ReportViewer::pageChanged);
        QSignalSpy statuses(viewer.get(), &ReportViewer::statusChanged);
        viewer->printToDevices();
        QCOMPARE(viewer->pageCount(), 5);
        QCOMPARE(viewer->status(), "Página 1 de 5");
        QVERIFY(statuses.count() >= 2); // progress, then the page
        // Drops the signals emitted during generation, leaving just the navigation below in the
        // spy.
        pages.clear();
        viewer->lastPage();
        viewer->priorPage();
        // Out-of-range numbers are clamped: 99 becomes 5 and -3 becomes 1.
        viewer->gotoPage(99);
        viewer->gotoPage(-3);
        viewer->priorPage(); // already on the first: no change
        viewer->nextPage();
        QList<int> seen;
        for (const auto& args : pages)
            seen << args.at(0).toInt();
        // Six calls give five signals: last 5, prior 4, 99 as 5, -3 as 1, nothing for the prior on
        // page 1, then next 2.
        QCOMPARE(seen, (QList<int>{5, 4, 5, 1, 2}));
        QCOMPARE(viewer->status(), "Página 2 de 5");
    }

    void zoom_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("percent");
        QTest::newRow("page width") << int(Zoom::PageWidth) << 0;
        QTest::newRow("whole page") << int(Zoom::WholePage) << 0;
        QTest::newRow("10%") << int(Zoom::Percentage) << 10;
        QTest::newRow("150%") << int(Zoom::Percentage) << 150;
    }
    void zoom()
    {
        QFETCH(int, setting);
        QFETCH(int, percent);
        make(1);
        viewer->printToDevices();
        if (setting == int(Zoom::Percentage))
            viewer->setZoomPercentage(percent);
        else
            viewer->setZoomSetting(Zoom(setting));
        // 60 is the dead space of 30 pixels on both sides of the page, the same 30 that the page's
        // top is checked against below.
        const double w = viewer->clientWidth() - 60, h = viewer->clientHeight() - 60;
        // The scale is in pixels per millimetre and the page measures 297 by 210 mm. At 96 dpi,
        // 150% gives 96 / 25.4 * 1.5, about 5.67. The two fitting modes overwrite this value, so
        // their percent of 0 has no effect.
        double expected = viewer->logicalDpiX() / 25.4 * percent / 100.0;
        if (setting == int(Zoom::PageWidth))
            expected = w / 297;
        else if (setting == int(Zoom::WholePage))
            expected = qMin(w / 297, h / 210);
        QCOMPARE(viewer->scale(), expected);
        // The scroll box holds the page and the dead space around it.
        QCOMPARE(viewer->verticalRange(), qMax(viewer->clientHeight(), int(std::ceil(210 * expected)) + 60));
        const QRect page = viewer->pageRect();
        QCOMPARE(page.top(), 30);
        // At 150% and 96 dpi the page is about 1684 pixels wide, more than the 800-pixel window,
        // so its left edge is not checked in that row.
        if (setting != int(Zoom::Percentage) || percent < 100)
            QVERIFY(page.left() >= 30);
    }

    void firstPageShowsBeforeTheEnd()
    {
        make(4);
        PaintCounter counter;
        // A scroll area draws its contents on the viewport, so the paint events have to be watched
        // there.
        viewer->viewport()->installEventFilter(&counter);
        QList<int> paintsAfterPage;
        QList<int> pagesSeen;
        // Runs inside printToDevices(), after each page, and so records what the viewer had
        // painted and counted while generation was still under way.
        rep->afterPage = [&](int) {
            paintsAfterPage << counter.paints;
            pagesSeen << viewer->pageCount();
        };
        viewer->printToDevices();
        // value(0) yields 0 when the hook never ran, so the check fails instead of reading past
        // the end of the list.
        QVERIFY(paintsAfterPage.value(0) >= 1); // painted while pages 2..4 were still to come
        QCOMPARE(pagesSeen.value(0), 1);
        QCOMPARE(viewer->pageCount(), 4);
    }

    void generationErrorClearsAndRethrows()
    {
        make(3);
        viewer->printToDevices();
        rep->failuresLeft = 1;
        QSignalSpy docs(viewer.get(), &ReportViewer::documentChanged);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, viewer->printToDevices());
        QCOMPARE(viewer->pageCount(), 0);
        QVERIFY(viewer->document() == nullptr);
        QCOMPARE(viewer->status(), "Falha ao gerar o relatório");
        QCOMPARE(docs.count(), 1);
        viewer->nextPage(); // nothing to show, nothing to break
        viewer->viewport()->repaint();
        viewer->printToDevices();
        QCOMPARE(viewer->pageCount(), 3);
        // The failed run counts too: one success, one failure, one retry.
        QCOMPARE(rep->generations, 3);
    }

    void printAndPdfGoThroughTheReport()
    {
        make(1);
        viewer->printToDevices();
        QSignalSpy statuses(viewer.get(), &ReportViewer::statusChanged);
        viewer->print();
        QCOMPARE(rep->printedDevice, report::Device::Printer);
        QCOMPARE(statuses.value(0).value(0).toString(), "Imprimindo...");
        QCOMPARE(viewer->status(), "Página 1 de 1");
        // Printing switches the device for its own run and has to put Screen back, on success here
        // and after the exception below.
        QCOMPARE(rep->device(), report::Device::Screen);
        viewer->exportToPdf("/tmp/x.pdf");
        QCOMPARE(rep->printedDevice, report::Device::Pdf);
        QCOMPARE(rep->printedFile, "/tmp/x.pdf");
        QVERIFY(rep->textFileName.isEmpty());
        rep->printError = "Impressora recusou o trabalho";
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, viewer->print());
        QCOMPARE(rep->device(), report::Device::Screen);
        QCOMPARE(rep->generations, 1); // printing is the report's own generation
    }

    void paintsPageBackgroundAndHighlight()
    {
        make(2);
        viewer->printToDevices();
        // Fitting the whole page keeps the points sampled below in view without scrolling.
        viewer->setZoomSetting(Zoom::WholePage);
        viewer->setHighlight(2, QRectF(10, 20, 60, 6));
        // Setting a highlight on page 2 also moves the viewer there from page 1.
        QCOMPARE(viewer->absolutePageNo(), 2);
        const QImage img = viewer->viewport()->grab().toImage();
        const QRect page = viewer->pageRect();
        QCOMPARE(img.pixel(5, 5), viewer->backgroundColor().rgb());
        // Blank paper away from the primitives.
        QCOMPARE(img.pixel(page.left() + 2, page.top() + 2), viewer->pageColor().rgb());
        // The filled box of the page model shows.
        const double s = viewer->scale();
        QCOMPARE(img.pixel(page.left() + int(150 * s), page.top() + int(120 * s)), QColor(230, 240, 255).rgb());
        // The hit is marked in yellow over the paper.
        const QColor mark = img.pixelColor(page.left() + int(65 * s), page.top() + int(24 * s));
        // The sampled point, 65 by 24 mm, lies inside the highlight, which spans 10 to 70 and 20
        // to 26. Plain white has blue at 255 and would fail.
        QVERIFY(mark.red() > 200 && mark.green() > 200 && mark.blue() < 200);
    }

    // Thumbnails are painted for the pages in view only, each once while it
    // stays in view; they fill in while the report generates; the current
    // page is marked and a click shows the page.
    void thumbnailsPaintWhatIsInView()
    {
        make(60);
        QWidget window;
        window.resize(180, 500);
        // Declared after its parent window, the strip is destroyed first and detaches itself; in
        // the other order the window would delete a stack object.
        report::ThumbnailStrip strip(viewer.get(), &window);
        strip.resize(180, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int cell = strip.thumbnailRect(2).top() - strip.thumbnailRect(1).top();
        // The extra one is the thumbnail cut off at the bottom: a height of 500 with cells of 130
        // gives 3 + 1 = 4.
        const int inView = strip.viewport()->height() / cell + 1;
        QVERIFY(inView >= 2 && inView < 10);

        QList<int> rendersWhileGenerating;
        rep->afterPage = [&](int index) {
            QCoreApplication::processEvents(); // as the engine does after each page
            if (index == 0 || index == 29)
                rendersWhileGenerating << strip.renderCount();
        };
        viewer->printToDevices();
        QCoreApplication::processEvents();
        // The first page was already painted while the rest was laid out;
        // no more than a screenful ever was.
        QCOMPARE(rendersWhileGenerating.size(), 2);
        QVERIFY(rendersWhileGenerating[1] >= 1);
        // One more than inView is allowed because a scroll position that cuts thumbnails at both
        // edges shows one more.
        QVERIFY2(strip.renderCount() <= inView + 1, qPrintable(QString::number(strip.renderCount())));
        const int shown = strip.renderCount();
        strip.viewport()->repaint();
        QCOMPARE(strip.renderCount(), shown);   // kept, not painted again

        // Scrolling to the end paints the last screenful only.
        strip.verticalScrollBar()->setValue(strip.verticalScrollBar()->maximum());
        strip.viewport()->repaint();
        QVERIFY(strip.renderCount() - shown <= inView + 1);
        QCOMPARE(strip.pageAt(strip.viewport()->rect().bottomLeft() - QPoint(0, 20)), 60);

        // A click shows that page; it is marked in the strip.
        const QRect target = strip.thumbnailRect(58);
        QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, target.center());
        QCOMPARE(viewer->absolutePageNo(), 58);
        const QImage shot = strip.viewport()->grab().toImage();
        const QColor mark = strip.palette().color(QPalette::Highlight);
        // The mark is looked for 2 pixels outside the thumbnail's corner. target was measured
        // before the click, so the strip must not have scrolled since.
        QCOMPARE(shot.pixelColor(target.topLeft() - QPoint(2, 2)), mark);
        QVERIFY(shot.pixelColor(strip.thumbnailRect(57).topLeft() - QPoint(2, 2)) != mark);

        // Going to a page out of view brings its thumbnail into view.
        viewer->gotoPage(5);
        QVERIFY(strip.viewport()->rect().contains(strip.thumbnailRect(5)));
    }

    void keysOnThePage()
    {
        make(3);
        viewer->printToDevices();
        // The page must be taller than the view, or End would have nothing to scroll. Each key
        // below starts from the position the previous one left.
        viewer->setZoomPercentage(150);
        viewer->setFocus();
        QTest::keyClick(viewer.get(), Qt::Key_End);
        QCOMPARE(viewer->verticalPosition(), viewer->verticalScrollBar()->maximum());
        // At the bottom of a page, PageDown turns to the top of the next one.
        QTest::keyClick(viewer.get(), Qt::Key_PageDown);
        QCOMPARE(viewer->absolutePageNo(), 2);
        QCOMPARE(viewer->verticalPosition(), 0);
        QTest::keyClick(viewer.get(), Qt::Key_PageUp);
        QCOMPARE(viewer->absolutePageNo(), 1);
        QTest::keyClick(viewer.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(viewer->absolutePageNo(), 3);
        QTest::keyClick(viewer.get(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(viewer->absolutePageNo(), 1);
    }

    void finderFoldsCaseAndAccents_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("hits");
        QTest::newRow("accents") << "camara" << 3;
        QTest::newRow("upper") << "CÂMARA 2" << 1;
        // A needle of nothing but spaces gives no hits.
        QTest::newRow("blank") << "   " << 0;
        QTest::newRow("absent") << "xyz" << 0;
        QTest::newRow("every page") << "rodape" << 3;
    }
    void finderFoldsCaseAndAccents()
    {
        QFETCH(QString, needle);
        QFETCH(int, hits);
        FakeReport r(3);
        auto doc = r.generate();
        const auto found = report::TextFinder::findAll(*doc, needle);
        QCOMPARE(int(found.size()), hits);
        // Hits must come in reading order, by page and then by top edge. Starting at 1 makes lists
        // of none or one pass.
        for (size_t i = 1; i < found.size(); ++i)
            QVERIFY(found[i - 1].page < found[i].page
                    || (found[i - 1].page == found[i].page && found[i - 1].rect.top() <= found[i].rect.top()));
    }
};

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
