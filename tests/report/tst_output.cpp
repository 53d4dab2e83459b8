// Output devices end to end: PDF text and pages read back with poppler's
// tools, PNG pages, printer errors.

#include "BandedReport.h"
#include "DocumentWriter.h"
#include "ExportTargets.h"
#include "Fixtures.h"
#include "PdfFile.h"
#include "PdfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

// Lets a Primitive be a column of a test data table: pdfDrawsAsTheScreen_data stores it in a
// QVariant and QFETCH takes it out again.
Q_DECLARE_METATYPE(report::Primitive)
using fixtures::kFont;
using fixtures::Rows;

namespace {

// Runs a tool to its end and returns what it wrote to standard output. A tool that cannot start,
// takes longer than 30 seconds or exits with an error gives a "<failed: ...>" text with its error
// output instead, so a caller that looks for expected content fails and shows the reason.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Five rows for each of three chambers, numbered chamber * 1000 + row: chamber 1 has 1000 to 1004,
// chamber 2 has 2000 to 2004. A number found in the output therefore tells which chamber it came
// from, and pdfEndToEnd relies on that to see where a page ends.
Rows chamberRows()
{
    Rows rows;
    for (int c = 1; c <= 3; ++c)
        for (int i = 0; i < 5; ++i)
            rows.push_back({QStringLiteral("CÂMARA %1").arg(c), c * 1000 + i});
    return rows;
}

// Three chambers, one page each, plus a summary page, dressed as the map:
// title, grey chamber bars, framed cells, page n of m.
struct ChamberReport : fixtures::ChamberReport {
    // The base constructor builds the report on the rows first. What follows adds labels, a rule
    // and a page number, and restyles elements looked up by name (bar, txtCamara, txtSeq,
    // lblResumo), which the base must already have created under those names.
    ChamberReport() : fixtures::ChamberReport(chamberRows())
    {
        main.pageHeader().height = 12;
        main.pageHeader().addLabel(QStringLiteral("lblTitle"), QRectF(150, 0, 134, 8),
                                   QStringLiteral("Mapeamento de Câmaras de Resfriamento"),
                                   FontSpec{QStringLiteral("Arial"), 14, true})
            .alignment = Qt::AlignRight | Qt::AlignVCenter;
        Element& box = main.pageHeader().addLabel(QStringLiteral("lblR08"), QRectF(260, 8, 24, 4), QStringLiteral("R08"),
                                                  FontSpec{QStringLiteral("Arial"), 11, true});
        box.fill = QColor(Qt::lightGray);
        Layout& layout = rep.layout();
        Element& bar = layout.element(QStringLiteral("bar"));
        // 284.3 mm is the 297 mm page less 6.35 mm at each side, the same margin that pngPages
        // adds to reach a point in this bar.
        bar.rect.setWidth(284.3);
        bar.fill = QColor(Qt::lightGray);
        bar.pen = QColor(Qt::black);
        chamber.header().addLabel(QStringLiteral("lblCamara"), QRectF(1, 0, 20, 6), QStringLiteral("Câmara:"),
                                  FontSpec{QStringLiteral("Arial"), 8, true});
        layout.element(QStringLiteral("txtCamara")).rect = QRectF(22, 0, 60, 6);
        main.detail().height = 4;
        Element& cell = layout.element(QStringLiteral("txtSeq"));
        cell.rect.setHeight(4);
        cell.pen = Qt::black;
        cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
        // The line sits at 4 mm, the height given to the detail band above, so it runs along the
        // lower edge of a row. Change the two together.
        main.detail().addLine(QStringLiteral("rule"), QRectF(0, 4, 284, 0), LinePosition::Top, 0.26);
        main.pageFooter().height = 7.9;
        main.pageFooter().addSystemVariable(QStringLiteral("ppSystemVariable4"), QRectF(200, 1, 84, 5),
                                            SystemVariableKind::PageNofM, kFont)
            .alignment = Qt::AlignRight | Qt::AlignVCenter;
        main.summary().height = 8;
        Element& summary = layout.element(QStringLiteral("lblResumo"));
        summary.rect = QRectF(0, 0, 80, 8);
        summary.text = QStringLiteral("Resumo por câmara");
    }
};

// The bookmarks of a PDF as qpdf reads them back.
QJsonArray pdfOutlines(const QString& fileName)
{
    // The key limits qpdf's JSON to the bookmarks. If qpdf fails, the text from run is not JSON,
    // the parse gives an empty object and the result is an empty array, which the callers' size
    // checks catch.
    const QString json = run(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), fileName});
    return QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("outlines")).toArray();
}

// The document's one page printed to PDF and rasterised matches the
// screen's drawing of it, square millimetre by square millimetre.
void drawsAsTheScreen(const Document& doc)
{
    // The QVERIFY macros return from this helper, not from the test that called it, so callers
    // make it their last step. The page is drawn twice, once through the PDF file and pdftoppm and
    // once by renderPage, and the two images are then compared.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pdf"));
    writePdf(doc, file);
    // At the layout's own resolution, where the screen's text measures
    // as the file's.
    constexpr int dpi = 720;
    // With -singlefile the tool writes p.png without a page number in the name. It prints nothing
    // on success, so an empty result means it worked, while the failure text from run is not
    // empty.
    QVERIFY(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("p"))})
                .isEmpty());
    // The pixel loop reads rows as 32-bit QRgb values, so the loaded PNG is converted to such a
    // format. The image from renderPage is read the same way without conversion and so has to be
    // 32 bits per pixel already.
    const QImage printed = QImage(dir.filePath(QStringLiteral("p.png"))).convertToFormat(QImage::Format_RGB32);
    const QImage screen = renderPage(doc.page(0), dpi);
    QVERIFY(!printed.isNull());
    // Poppler rounds the page to whole points: compare what both cover.
    QVERIFY2(qAbs(printed.width() - screen.width()) <= 8 && qAbs(printed.height() - screen.height()) <= 8,
             qPrintable(QStringLiteral("%1x%2").arg(printed.width()).arg(printed.height())));
    // 720 / 25.4 is about 28.35 pixels per millimetre, not a whole number. Each square's edges are
    // therefore rounded from its position on the page, not added up: they fall at 0, 28, 57 and
    // 85, so neighbours share an edge and no drift builds up.
    const double px = dpi / 25.4;
    int ink = 0, worst = 0;
    // Takes the squares that lie wholly inside both images; a partial millimetre at the right or
    // bottom edge is left out.
    for (int my = 0; (my + 1) * px <= std::min(printed.height(), screen.height()); ++my)
        for (int mx = 0; (mx + 1) * px <= std::min(printed.width(), screen.width()); ++mx) {
            // Each colour channel's mean over a square millimetre.
            const int x0 = qRound(mx * px), x1 = qRound((mx + 1) * px), y0 = qRound(my * px), y1 = qRound((my + 1) * px);
            const int area = (x1 - x0) * (y1 - y0);
            // Blue, green and red are compared separately, as a QRgb holds them from the low byte
            // up. A wrong colour of the same brightness would be lost in a grey mean.
            for (const int shift : {0, 8, 16}) {
                int a = 0, b = 0;
                for (int y = y0; y < y1; ++y) {
                    const QRgb* pa = reinterpret_cast<const QRgb*>(printed.constScanLine(y));
                    const QRgb* pb = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
                    for (int x = x0; x < x1; ++x) {
                        // Counts the distance from white, so bare paper adds nothing and the sum
                        // is the amount of ink.
                        a += 255 - ((pa[x] >> shift) & 0xff);
                        b += 255 - ((pb[x] >> shift) & 0xff);
                    }
                }
                ink += b;
                // Keeps the worst square instead of a page mean, which the white paper around a
                // small item would dilute. For a square of 28 by 29 pixels the area is 812, so a
                // summed difference of 32480 gives 40, the first value that fails.
                worst = std::max(worst, qAbs(a - b) / area);
            }
        }
    // Two blank pages would match perfectly, so the screen's drawing must have put down some ink.
    QVERIFY(ink > 0);
    // The limit leaves room for two rasterisers smoothing edges differently. A black fill missing
    // from one side would differ by 255.
    QVERIFY2(worst < 40, qPrintable(QStringLiteral("a square millimetre differs by %1 of 255").arg(worst)));
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The PDF tests read files back with command line tools (pdfinfo, pdftotext, pdffonts,
// pdfimages, pdftoppm, qpdf), which must be on the path, and files go into temporary folders that
// vanish with the test.
class TstOutput : public QObject {
    Q_OBJECT
private slots:
    void pdfEndToEnd()
    {
        QTemporaryDir dir;
        ChamberReport chambers;
        BandedReport& rep = chambers.rep;
        rep.setDeviceType(QStringLiteral("PDF"));
        rep.textFileName = dir.filePath(QStringLiteral("r08.pdf"));
        rep.print();

        QVERIFY(QFile::exists(rep.textFileName));
        const QString info = run(QStringLiteral("pdfinfo"), {rep.textFileName});
        // Three chambers with a page each and the summary make four pages.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\b"))), qPrintable(info));
        // 297 by 210 mm is 841.89 by 595.28 points. The pattern takes 841 or 842 with or without
        // decimals, so both exact and whole-point page sizes pass, but a portrait page does not.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)?"))), qPrintable(info));

        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), rep.textFileName, QStringLiteral("-")});
        // pdftotext ends a page with a form feed, so the split leaves an extra piece after the
        // last page. That is why the size is checked as at least four.
        const QStringList pages = text.split(QLatin1Char('\f'));
        QVERIFY(pages.size() >= 4);
        for (int p = 0; p < 4; ++p) {
            QVERIFY2(pages[p].contains(QStringLiteral("Mapeamento de Câmaras de Resfriamento")), qPrintable(pages[p]));
            QVERIFY2(pages[p].contains(QStringLiteral("Página %1 de 4").arg(p + 1)), qPrintable(pages[p]));
        }
        QVERIFY(pages[0].contains(QStringLiteral("CÂMARA 1")));
        QVERIFY(pages[0].contains(QStringLiteral("1004")));
        // 2000 is the first number of chamber 2; its absence here shows that the chamber starts on
        // a new page.
        QVERIFY(!pages[0].contains(QStringLiteral("2000")));
        QVERIFY(pages[2].contains(QStringLiteral("CÂMARA 3")));
        QVERIFY(pages[3].contains(QStringLiteral("Resumo por câmara")));

        // Text stays text in an embedded font.
        const QString fonts = run(QStringLiteral("pdffonts"), {rep.textFileName});
        QVERIFY2(fonts.contains(QStringLiteral("Liberation")) || fonts.contains(QStringLiteral("Arial")), qPrintable(fonts));
        QVERIFY2(fonts.contains(QStringLiteral("Bold")), qPrintable(fonts));   // bold stays bold
        // pdffonts prints two heading lines before its rows. The three yes/no columns are
        // embedded, subset and character map; the first must be yes, the others may be either.
        for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2))
            if (!line.trimmed().isEmpty())
                QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\s(yes)\\s+(yes|no)\\s+(yes|no)\\s"))), qPrintable(fonts));
    }

    // Every group node becomes a bookmark to its own page, at its height,
    // with a bookmark per page of the chamber under it.
    // Numbers in page streams: at most the places asked, no trailing zeros,
    // no "-0", whole numbers without a point.
    void pdfNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0.0 << 2 << QByteArray("0");
        // -0.004 rounds to zero at two places, and the sign has to go with the digits.
        QTest::newRow("rounds to zero from below") << -0.004 << 2 << QByteArray("0");
        QTest::newRow("two places") << 841.89 << 2 << QByteArray("841.89");
        QTest::newRow("rounded up") << 595.2756 << 2 << QByteArray("595.28");
        QTest::newRow("trailing zero dropped") << 12.10 << 2 << QByteArray("12.1");
        QTest::newRow("negative") << -3.5 << 2 << QByteArray("-3.5");
        QTest::newRow("nearly whole") << 7.0000001 << 2 << QByteArray("7");
        // The rounding of 2.999 carries past the decimal places: 300 hundredths are 3 whole and
        // nothing left, so the point goes too.
        QTest::newRow("carries into the whole part") << 2.999 << 2 << QByteArray("3");
        // At three places 0.05 is 50 thousandths. The fraction has to be padded to 050 before its
        // trailing zero is dropped; without the padding the result would read 0.5.
        QTest::newRow("leading zero of the places") << 0.05 << 3 << QByteArray("0.05");
        QTest::newRow("leading zero of two places") << -10.05 << 2 << QByteArray("-10.05");
        QTest::newRow("large negative") << -1234567.891 << 2 << QByteArray("-1234567.89");
        QTest::newRow("no places") << 5.6 << 0 << QByteArray("6");
        // 0.125 is exact in binary, so this is a true tie: away from zero gives 0.13, where
        // rounding to even would give 0.12.
        QTest::newRow("half away from zero") << 0.125 << 2 << QByteArray("0.13");
        QTest::newRow("half away from zero, negative") << -2.5 << 0 << QByteArray("-3");
        // This is the largest double below one half. Adding 0.5 to it gives exactly 1 in double
        // arithmetic, so rounding by adding a half and truncating would print 1.
        QTest::newRow("just under a half") << 0.49999999999999994 << 0 << QByteArray("0");
        // 1e20 is beyond the range of a 64-bit integer, about 9.2e18, so a conversion to one would
        // not hold it. The digits must still come out in full, without an exponent.
        QTest::newRow("past a long long") << 1e20 << 2 << QByteArray("100000000000000000000");
    }
    void pdfNumbers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QByteArray, text);
        // The buffer starts with content of its own to show that the number is appended and that
        // dropping zeros does not eat into what was there.
        QByteArray out("x ");
        report::pdf::appendNumber(out, value, decimals);
        QCOMPARE(out, "x " + text);
    }

    // Reads the generated bookmarks back through qpdf. There are three at the top level although
    // the file has four pages, as the summary page gets none. Each chamber's bookmark and the
    // single page bookmark under it point to the same page: the first pair is "CÂMARA 1" and
    // "Página 1", both on page 1.
    void pdfBookmarks()
    {
        QTemporaryDir dir;
        ChamberReport chambers;
        BandedReport& rep = chambers.rep;
        rep.setDeviceType(QStringLiteral("PDF"));
        rep.textFileName = dir.filePath(QStringLiteral("r08.pdf"));
        rep.print();

        const QJsonArray outlines = pdfOutlines(rep.textFileName);
        QCOMPARE(outlines.size(), 3);
        for (int c = 0; c < 3; ++c) {
            const QJsonObject item = outlines[c].toObject();
            QCOMPARE(item.value(QStringLiteral("title")).toString(), QStringLiteral("CÂMARA %1").arg(c + 1));
            // qpdf gives page positions counted from 1, while the loop counts from 0.
            QCOMPARE(item.value(QStringLiteral("destpageposfrom1")).toInt(), c + 1);
            const QJsonArray pages = item.value(QStringLiteral("kids")).toArray();
            QCOMPARE(pages.size(), 1);
            QCOMPARE(pages[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Página %1").arg(c + 1));
            QCOMPARE(pages[0].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), c + 1);
        }
        // The text is still there after the rewrite.
        const QString text = run(QStringLiteral("pdftotext"), {rep.textFileName, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("CÂMARA 3")), qPrintable(text));
    }

    // Nested nodes nest as bookmarks; the destination is the node's height.
    void pdfBookmarksNested()
    {
        // Builds the document by hand, without a report, so that pages and heights in the outline
        // are known exactly.
        QTemporaryDir dir;
        Document doc;
        for (int i = 0; i < 3; ++i)
            doc.appendPage(QSizeF(297, 210)).items.push_back(
                Primitive(PrimitiveKind::Text, QRectF(10, 10, 50, 5), QStringLiteral("p%1").arg(i + 1)));
        // A node holds its title, a page counted from 0, a height in millimetres from the top of
        // the page and its children. This one lies 100 mm down the second page.
        OutlineNode second{QStringLiteral("Segunda"), 1, 100, {}};
        second.children.push_back(OutlineNode{QStringLiteral("Lote 1"), 1, 150, {}});
        second.children.push_back(OutlineNode{QStringLiteral("Lote 2"), 2, 0, {}});
        // The children are added before this line because the list takes a copy of the node as it
        // stands.
        doc.outlineRef() = {OutlineNode{QStringLiteral("Primeira"), 0, 0, {}}, second};
        const QString file = dir.filePath(QStringLiteral("n.pdf"));
        writePdf(doc, file);

        const QJsonArray outlines = pdfOutlines(file);
        QCOMPARE(outlines.size(), 2);
        QCOMPARE(outlines[1].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Segunda"));
        const QJsonArray kids = outlines[1].toObject().value(QStringLiteral("kids")).toArray();
        QCOMPARE(kids.size(), 2);
        QCOMPARE(kids[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Lote 1"));
        QCOMPARE(kids[0].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 2);
        // "Lote 2" has page index 2 and so lands on page 3, while its parent is on page 2: a child
        // keeps its own destination.
        QCOMPARE(kids[1].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 3);
        // /XYZ left top zoom: 150 mm down a 210 mm page is 60 mm from the bottom.
        const QJsonArray dest = kids[0].toObject().value(QStringLiteral("dest")).toArray();
        // The five entries are the page, /XYZ, left, top and zoom, so index 3 is the top.
        QCOMPARE(dest.size(), 5);
        QCOMPARE(dest[1].toString(), QStringLiteral("/XYZ"));
        // PDF measures upwards from the bottom in points: 60 mm * 72 / 25.4 is about 170.08. Half
        // a point of slack is less than 0.2 mm.
        QVERIFY2(qAbs(dest[3].toDouble() - 60 * 72 / 25.4) < 0.5, qPrintable(QString::number(dest[3].toDouble())));
        QCOMPARE(run(QStringLiteral("pdfinfo"), {file}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))), true);
    }

    // A long document is drawn on several threads: every page once, in
    // order, at its own size, text still text, bookmarks on the right pages.
    void longPdfJoinedInOrder_data()
    {
        // Both an even and an odd page count, so that the pages split into halves once without and
        // once with a page left over.
        QTest::addColumn<int>("pages");
        QTest::newRow("even") << 20;
        QTest::newRow("odd") << 21;
    }
    void longPdfJoinedInOrder()
    {
        QFETCH(int, pages);
        QTemporaryDir dir;
        Document doc;
        // One picture shared by every page, drawn from both threads.
        auto picture = std::make_shared<QImage>(40, 20, QImage::Format_RGB32);
        // The picture is filled before it is shared as const, so nothing writes to it once the
        // drawing starts.
        picture->fill(Qt::blue);
        const std::shared_ptr<const QImage> image = picture;
        for (int i = 0; i < pages; ++i) {
            // The last pages portrait: the part boundary carries page sizes.
            const QSizeF size = i >= pages - 3 ? QSizeF(210, 297) : QSizeF(297, 210);
            // The page's own number is its text, so a page that is lost, doubled or out of place
            // shows up when the text is read back.
            Primitive text(PrimitiveKind::Text, QRectF(10, 10, 80, 6), QStringLiteral("Folha %1").arg(i + 1));
            text.editStyle().font = kFont;
            Primitive logo(PrimitiveKind::Image, QRectF(100, 10, 20, 10));
            logo.editStyle().image = image;
            Page& page = doc.appendPage(size);
            page.items.push_back(text);
            page.items.push_back(logo);
        }
        doc.outlineRef() = {OutlineNode{QStringLiteral("Início"), 0, 0, {}},
                            OutlineNode{QStringLiteral("Meio"), pages / 2, 50, {}},
                            OutlineNode{QStringLiteral("Fim"), pages - 1, 0, {}}};
        const QString file = dir.filePath(QStringLiteral("long.pdf"));
        writePdf(doc, file);

        QVERIFY(run(QStringLiteral("pdfinfo"), {file})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))));
        // Dropping empty parts removes the piece after the last form feed, so the count must equal
        // the pages exactly. A page that came out without text would make it fall short.
        const QStringList text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
                                     .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(text.size(), pages);
        for (int i = 0; i < pages; ++i)
            QCOMPARE(text[i].trimmed(), QStringLiteral("Folha %1").arg(i + 1));
        // With a first and last page given, pdfinfo prints a size line for each page in that range
        // instead of one size for the file.
        const QString sizes = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                              QString::number(pages), file});
        // The step it.next() is what moves the iterator on; without it the loop would not end.
        const auto count = [&](const QString& pattern) {
            int n = 0;
            for (auto it = QRegularExpression(pattern).globalMatch(sizes); it.hasNext(); it.next())
                ++n;
            return n;
        };
        // The sizes are expected in whole points: 297 mm is 841.89 points and must read 842. With
        // 20 pages, 17 are landscape.
        QCOMPARE(count(QStringLiteral("Page +\\d+ size: +842 x 595")), pages - 3);
        // Names the last three page numbers as well as the size, for 20 pages 18, 19 and 20, so
        // portrait pages in the wrong place do not count.
        QCOMPARE(count(QStringLiteral("Page +(%1|%2|%3) size: +595 x 842").arg(pages - 2).arg(pages - 1).arg(pages)), 3);
        const QJsonArray outlines = pdfOutlines(file);
        QCOMPARE(outlines.size(), 3);
        QCOMPARE(outlines[0].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 1);
        // The bookmark was set with an index from 0 and is read back counted from 1. For 20 and
        // for 21 pages the half is 10, so both point to page 11.
        QCOMPARE(outlines[1].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), pages / 2 + 1);
        QCOMPARE(outlines[2].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), pages);
        // After two heading lines pdfimages lists the pictures page by page, so one picture shared
        // by all pages still has a row for each page that draws it.
        const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QCOMPARE(images.size(), pages);
        // Fonts stay embedded.
        const QString fonts = run(QStringLiteral("pdffonts"), {file});
        QVERIFY2(fonts.contains(QStringLiteral("Liberation")), qPrintable(fonts));
        const QStringList fontLines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fontLines.isEmpty());
        // The column after the encoding tells whether the font is embedded. Checking each row
        // makes sure that no part of the joined file lost its font data.
        for (const QString& line : fontLines)
            QVERIFY2(line.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\b"))), qPrintable(line));
    }

    // The PDF file shows a page as the screen does: every kind of primitive,
    // each kind of text (a cell, a cut cell, several lines, a memo, an
    // underline, a character another font supplies, italics, colour),
    // compared millimetre by millimetre with the page painted on screen.
    void pdfDrawsAsTheScreen_data()
    {
        QTest::addColumn<Primitive>("item");
        // Builds a text item with its alignment and font. In the rows below, the values after the
        // font's family and size are bold, italic and underline, in that order.
        const auto text = [](const QString& t, const QRectF& r, int align, FontSpec font = FontSpec{}) {
            Primitive p(PrimitiveKind::Text, r, t);
            p.editStyle().alignment = align;
            p.editStyle().font = font;
            return p;
        };
        const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
        QTest::newRow("cell") << text(QStringLiteral("105383464529541"), QRectF(10, 10, 40, 5), left);
        QTest::newRow("right, bold") << text(QStringLiteral("TOTAL: 428"), QRectF(10, 10, 40, 5), right,
                                             FontSpec{QStringLiteral("Arial"), 11, true});
        QTest::newRow("centre, italic") << text(QStringLiteral("CN, RU, ME, MI"), QRectF(10, 10, 40, 5),
                                                Qt::AlignCenter, FontSpec{QStringLiteral("Arial"), 8, false, true});
        // The box is 15 mm wide, too narrow for this text, so the file must cut it at the same
        // place as the screen.
        QTest::newRow("cut at the box") << text(QStringLiteral("ANÃO HABILITADO WWWW"), QRectF(10, 10, 15, 5), left);
        QTest::newRow("two lines") << text(QStringLiteral("Motivo Des-\nclassificação"), QRectF(10, 10, 30, 10), Qt::AlignCenter);
        Primitive memo = text(QStringLiteral("UE, HL, CN, CH, RU, ME, MI, UE, HL, CN, CH"), QRectF(10, 10, 25, 12),
                              Qt::AlignLeft | Qt::AlignTop);
        // The helper does not set word wrap, so it is switched on here before the item is copied
        // into its row.
        memo.editStyle().wordWrap = true;
        QTest::newRow("memo") << memo;
        QTest::newRow("underline") << text(QStringLiteral("Legenda"), QRectF(10, 10, 40, 5), left,
                                           FontSpec{QStringLiteral("Arial"), 10, false, false, true});
        QTest::newRow("another font's character") << text(QStringLiteral("Apto ✓ 漢"), QRectF(10, 10, 40, 6), left,
                                                          FontSpec{QStringLiteral("Arial"), 10});
        Primitive cell = text(QStringLiteral("SEM MATURAÇÃO"), QRectF(10, 10, 40, 6), Qt::AlignCenter,
                              FontSpec{QStringLiteral("Arial"), 9, true});
        cell.editStyle().outlined = true;
        cell.editStyle().fill = QColor(Qt::black);
        cell.editStyle().pen = QColor(Qt::black);
        cell.editStyle().color = QColor(Qt::white);
        QTest::newRow("white on a black cell") << cell;
        Primitive bar(PrimitiveKind::Rect, QRectF(10, 10, 50, 8));
        bar.editStyle().fill = QColor(Qt::lightGray);
        bar.editStyle().pen = QColor(Qt::black);
        bar.editStyle().penWidth = 0.5;
        QTest::newRow("framed bar") << bar;
        Primitive rule(PrimitiveKind::Line, QRectF(10, 10, 50, 8));
        rule.editStyle().edge = LinePosition::Bottom;
        rule.editStyle().penWidth = 0.8;
        QTest::newRow("line") << rule;
        auto picture = std::make_shared<QImage>(8, 4, QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it is cleared before a quarter of it is painted.
        picture->fill(Qt::transparent);
        // Its top left quarter only: the picture keeps its way up and round.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 2; ++y)
                picture->setPixelColor(x, y, QColor(Qt::darkBlue));
        // Eight by four pixels in a box of 40 by 20 mm make each pixel 5 mm wide and high. The
        // blue quarter covers 20 by 10 mm, so a flipped or turned picture differs over whole
        // squares, far above the limit.
        Primitive logo(PrimitiveKind::Image, QRectF(10, 10, 40, 20));
        logo.editStyle().image = picture;
        QTest::newRow("picture, three quarters transparent") << logo;
    }
    void pdfDrawsAsTheScreen()
    {
        QFETCH(Primitive, item);
        Document doc;
        // The page is barely larger than the items, as it is rasterised at 720 dpi: 64 by 34 mm is
        // already about 1814 by 964 pixels.
        doc.appendPage(QSizeF(64, 34)).items.push_back(item);
        drawsAsTheScreen(doc);
    }

    // A text drawn again (a destination list on every row) is laid out once
    // and drawn in each of its places, in each box's alignment.
    void repeatedTextDrawsInEachPlace()
    {
        Document doc;
        Page& page = doc.appendPage(QSizeF(64, 80));
        const QString list = QStringLiteral("UE, HL, CN, CH, RU, ME, MI, UE, HL, CN, CH");
        // The first three boxes are equally wide and differ in alignment. The fourth is 50 mm wide
        // instead of 25 and breaks the same text at other places, so a layout reused for the text
        // alone, without regard to the width, would show here.
        const struct { QRectF box; int align; } places[] = {
            {QRectF(5, 5, 25, 12), Qt::AlignLeft | Qt::AlignTop},
            {QRectF(34, 5, 25, 12), Qt::AlignRight | Qt::AlignTop},
            {QRectF(5, 25, 25, 12), Qt::AlignHCenter | Qt::AlignBottom},
            {QRectF(5, 45, 50, 12), Qt::AlignLeft | Qt::AlignVCenter},
        };
        for (const auto& place : places) {
            Primitive p(PrimitiveKind::Text, place.box, list);
            p.editStyle().alignment = place.align;
            p.editStyle().wordWrap = true;
            page.items.push_back(p);
        }
        Primitive underlined(PrimitiveKind::Text, QRectF(5, 62, 40, 5), QStringLiteral("Legenda"));
        underlined.editStyle().font.underline = true;
        page.items.push_back(underlined);
        // The page already holds its own copy, so moving the item leaves the first one in place.
        // The second lands at 15, 70 mm, still inside the page of 64 by 80 mm.
        underlined.rect.translate(10, 8);
        page.items.push_back(underlined);
        drawsAsTheScreen(doc);
    }

    // Text stays text: every kind of text reads back from the file.
    void pdfTextReadsBack()
    {
        QTemporaryDir dir;
        Document doc;
        Page& page = doc.appendPage(QSizeF(297, 210));
        const QStringList texts = {QStringLiteral("Câmara: 1 - CÂMARA DE RESFRIAMENTO 01"), QStringLiteral("Motivo\nclassificação"),
                                   QStringLiteral("UE, HL, CN, CH, RU, ME, MI"), QStringLiteral("Ordem de Abate")};
        // The texts stand 20 mm apart in boxes 12 mm high, so they do not overlap. Index 2 is the
        // wrapped text and index 3 the underlined one.
        for (int i = 0; i < texts.size(); ++i) {
            Primitive p(PrimitiveKind::Text, QRectF(10, 10 + 20 * i, 150, 12), texts[i]);
            p.editStyle().alignment = Qt::AlignLeft | Qt::AlignTop;
            p.editStyle().wordWrap = i == 2;
            p.editStyle().font.underline = i == 3;
            page.items.push_back(p);
        }
        const QString file = dir.filePath(QStringLiteral("t.pdf"));
        writePdf(doc, file);
        const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        for (const QString& t : texts)
            for (const QString& line : t.split(QLatin1Char('\n')))
                QVERIFY2(text.contains(line), qPrintable(text));
        // Each face once, cut down to the glyphs drawn, with its character map.
        const QStringList fonts = run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        // The four texts differ in wrapping and underline but not in face, so a second row would
        // mean that a font was embedded twice.
        QCOMPARE(fonts.size(), 1);
        // Six capitals and a plus sign before the name mark a font subset in PDF. The three yes
        // values are the embedded, subset and character map columns.
        QVERIFY2(fonts[0].contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S*Liberation.*Identity-H\\s+yes\\s+yes\\s+yes"))),
                 qPrintable(fonts[0]));
    }

    // A device that refuses the bytes is an error with the device's reason.
    void pdfOntoRefusingDevice()
    {
        Document doc;
        doc.appendPage(QSizeF(297, 210)).items.push_back(
            Primitive(PrimitiveKind::Text, QRectF(10, 10, 50, 5), QStringLiteral("p1")));
        QByteArray target;
        QBuffer readOnly(&target);
        readOnly.open(QIODevice::ReadOnly);
        // Must come before the write that causes the warning. It also makes the test fail if the
        // warning does not appear, which proves that the write reached the buffer.
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
        try {
            writePdfDocument(doc, readOnly);
            QFAIL("bytes written to a read-only device");
        } catch (const ReportError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        // The bytes behind the buffer must be untouched after the failure.
        QVERIFY(target.isEmpty());
    }

    // The error must name the path that failed, and the folder must stay as it was: neither the
    // missing folders nor a partial file may be left behind.
    void unwritablePdfPathLeavesNothing()
    {
        QTemporaryDir dir;
        ChamberReport chambers;
        BandedReport& rep = chambers.rep;
        rep.setDeviceType(QStringLiteral("PDF"));
        rep.textFileName = dir.filePath(QStringLiteral("no/such/folder/r08.pdf"));
        try {
            rep.print();
            QFAIL("writing into a missing folder must fail");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(rep.textFileName), qPrintable(e.message()));
        }
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

        // A path that names a folder cannot be written either; the folder stays.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.pdf")));
        rep.textFileName = dir.filePath(QStringLiteral("folder.pdf"));
        QVERIFY_THROWS_EXCEPTION(ReportError, rep.print());
        QVERIFY(QFileInfo(rep.textFileName).isDir());
        // The listing covers the whole temporary folder, so a leftover file next to folder.pdf
        // would fail the test too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"folder.pdf"});
    }

    // A PDF goes only to a regular file; anything else is refused.
    void pdfExportTargets_data() { exporttargets::addCases(); }
    // The cases and their checks are shared through exporttargets. This test supplies the writer
    // as a function of the path and the bytes that a PDF file begins with.
    void pdfExportTargets()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        Document doc;
        doc.appendPage(QSizeF(297, 210)).items.push_back(Primitive(PrimitiveKind::Text, QRectF(10, 10, 50, 5), QStringLiteral("p1")));
        exporttargets::check(kind, refusal, QByteArray("%PDF-"), [&](const QString& path) { writePdf(doc, path); });
    }

    // No file name is set before printing, and that must end in a ReportError.
    void emptyPdfFileName()
    {
        BandedReport rep;
        rep.setDeviceType(QStringLiteral("PDF"));
        QVERIFY_THROWS_EXCEPTION(ReportError, rep.print());
    }

    // Printing to an unknown printer must fail with its name in the message. beforePrint counts
    // its calls, so the count of 0 at the end shows that the printer was checked before generation
    // began.
    void missingPrinterGivesClearMessage()
    {
        BandedReport rep;
        int runs = 0;
        rep.layout().report().detail().height = 4;
        rep.layout().report().beforePrint = [&runs] { ++runs; };
        rep.setDeviceType(QStringLiteral("Printer"));
        rep.printerName = QStringLiteral("Impressora-Inexistente-R08");
        // A dialog would wait for a user and hang an unattended run.
        rep.showPrintDialog = false;
        try {
            rep.print();
            QFAIL("a missing printer must fail");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Impressora-Inexistente-R08")), qPrintable(e.message()));
        }
        QCOMPARE(runs, 0);   // refused before the report's rules ran
    }

    // Here no printer name is set, so printing depends on the system's default printer. The test
    // can only run on a machine without one and is skipped elsewhere; without the skip it would
    // send a page to a real printer.
    void noDefaultPrinter()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        BandedReport rep;
        rep.layout().report().detail().height = 4;
        rep.setDeviceType(QStringLiteral("Printer"));
        rep.showPrintDialog = false;
        try {
            rep.print();
            QFAIL("printing without any printer must fail");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("impressora padrão")), qPrintable(e.message()));
        }
    }

    // Names are matched without regard to case, as the "xlsx" and "printer" rows show. A name
    // outside the list, or an empty one, is refused.
    void deviceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("device");   // -1: refused
        QTest::newRow("Screen") << "Screen" << int(Device::Screen);
        QTest::newRow("Printer") << "Printer" << int(Device::Printer);
        QTest::newRow("PDF") << "PDF" << int(Device::Pdf);
        QTest::newRow("XLSX") << "xlsx" << int(Device::Xlsx);
        QTest::newRow("any case") << "printer" << int(Device::Printer);
        QTest::newRow("unknown") << "Tela" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void deviceNames()
    {
        QFETCH(QString, name);
        QFETCH(int, device);
        BandedReport rep;
        // Starts from a known device, so that a refused name can be shown to leave it unchanged.
        rep.setDevice(Device::Pdf);
        if (device < 0) {
            QVERIFY_THROWS_EXCEPTION(ReportError, rep.setDeviceType(name));
            QCOMPARE(rep.device(), Device::Pdf);   // left as it was
        } else {
            rep.setDeviceType(name);
            QCOMPARE(int(rep.device()), device);
        }
    }

    // For the screen, print() generates the report once and keeps the finished document in the
    // report, where document() gives access to it.
    void screenDeviceOnlyGenerates()
    {
        BandedReport rep;
        int runs = 0;
        rep.layout().report().beforePrint = [&runs] { ++runs; };
        rep.layout().report().detail().height = 4;
        rep.setDeviceType(QStringLiteral("Screen"));
        rep.print();
        QCOMPARE(runs, 1);
        QVERIFY(rep.document() && rep.document()->isComplete());
    }

    // Generates the document first and hands it to printDocument with a printer of the test's own,
    // so neither the choice of a printer nor a dialog is involved.
    void printerPathWithPageRange()
    {
        // A printer that writes PDF stands in for a real one.
        QTemporaryDir dir;
        ChamberReport chambers;
        BandedReport& rep = chambers.rep;
        auto doc = rep.generate();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(file);
        // The range counts from 1 and includes both ends, so 2 to 3 gives two pages. They keep
        // their numbers from the whole document: the first one printed still reads "Página 2 de
        // 4".
        report::printDocument(*doc, printer, 2, 3);
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("842 x 595")), qPrintable(info));
        const QStringList pages = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).split(QLatin1Char('\f'));
        QVERIFY(pages[0].contains(QStringLiteral("CÂMARA 2")));
        QVERIFY(pages[0].contains(QStringLiteral("Página 2 de 4")));
        QVERIFY(pages[1].contains(QStringLiteral("CÂMARA 3")));
    }

    void pngPages()
    {
        QTemporaryDir dir;
        ChamberReport chambers;
        BandedReport& rep = chambers.rep;
        auto doc = rep.generate();
        const QImage page = renderPage(doc->page(0), 96);
        // At 96 dpi 297 mm is 1122.52 pixels and 210 mm is 793.70, so the image must be 1123 by
        // 794.
        QCOMPARE(page.size(), QSize(qRound(297 * 96 / 25.4), qRound(210 * 96 / 25.4)));
        // The grey bar of the chamber header is painted where the layout put it.
        const QPoint inBar(qRound((6.35 + 150) * 96 / 25.4), qRound((6.35 + 12 + 3) * 96 / 25.4));
        QCOMPARE(QColor(page.pixel(inBar)), QColor(Qt::lightGray));
        // Pixel 2, 2 is about half a millimetre from the corner, inside the margin, where the
        // paper stays white.
        QCOMPARE(QColor(page.pixel(2, 2)), QColor(Qt::white));

        writePngPages(*doc, dir.filePath(QStringLiteral("r08")), 50);
        // Files are numbered from 1. At 50 dpi a page is about 585 pixels wide, and a missing or
        // unreadable file loads as an image of width 0, so one comparison covers both.
        for (int p = 1; p <= 4; ++p)
            QVERIFY(QImage(dir.filePath(QStringLiteral("r08-%1.png").arg(p))).width() > 500);
    }

    // A text wider than its box does not run into its neighbours.
    void textCutAtItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << QStringLiteral("ANÃO HABILITADO WWWW") << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("right") << QStringLiteral("ANÃO HABILITADO WWWW") << int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("centre") << QStringLiteral("ANÃO HABILITADO WWWW") << int(Qt::AlignHCenter | Qt::AlignVCenter);
        QTest::newRow("two lines") << QStringLiteral("ANÃO HABILITADO WWWW\nWWWWWWWWWWWWWWWW") << int(Qt::AlignLeft | Qt::AlignTop);
    }
    void textCutAtItsBox()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        Page page{QSizeF(100, 40), {}};
        Primitive t;
        t.text = text;
        t.rect = QRectF(40, 10, 15, 12);
        t.editStyle().alignment = alignment;
        t.editStyle().font = FontSpec{QStringLiteral("Arial"), 10};
        page.items.push_back(t);
        constexpr double dpi = 200, px = dpi / 25.4;
        const QImage image = renderPage(page, dpi);
        int inside = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Light pixels count as paper; those at 128 or darker count as text.
                if (qGray(image.pixel(x, y)) > 128)
                    continue;
                // The box runs from 40 to 55 mm. The 0.3 mm allowed at each side is a little over
                // two pixels at 200 dpi, enough for smoothed edges. Height is not looked at, as
                // the test is about neighbours to the left and right.
                if (x >= (40 - 0.3) * px && x <= (55 + 0.3) * px)
                    ++inside;
                else
                    ++outside;
            }
        // Without this check a text that was not drawn at all would pass.
        QVERIFY(inside > 50);
        QCOMPARE(outside, 0);
    }

    // Text in a framed cell keeps off the frame on the side it is aligned to.
    void framedTextKeepsOffTheFrame_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignVCenter);
    }
    void framedTextKeepsOffTheFrame()
    {
        QFETCH(int, alignment);
        Page page{QSizeF(60, 20), {}};
        Primitive t;
        t.text = QStringLiteral("100");
        t.rect = QRectF(20, 5, 10, 5);
        PrimitiveStyle& style = t.editStyle();
        style.alignment = alignment;
        style.outlined = true;
        style.pen = Qt::black;
        style.penWidth = 0.1;
        page.items.push_back(t);
        // At 600 dpi a millimetre is about 23.6 pixels, fine enough to measure a gap of half a
        // millimetre.
        constexpr double dpi = 600, px = dpi / 25.4;
        const QImage image = renderPage(page, dpi);
        // Dark pixels of the text, inside the frame's lines.
        int leftmost = image.width(), rightmost = -1;
        // The box spans 20 to 30 mm across and 5 to 10 mm down. The search stays 0.2 mm inside the
        // sides and 1 mm off the top and bottom, clear of the 0.1 mm frame, which would otherwise
        // be taken for text.
        for (int y = qRound(6 * px); y < qRound(9 * px); ++y)
            for (int x = qRound(20.2 * px); x < qRound(29.8 * px); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    leftmost = qMin(leftmost, x);
                    rightmost = qMax(rightmost, x);
                }
        // With no dark pixel found the start values remain, the image width and -1, and this
        // fails.
        QVERIFY(rightmost > leftmost);
        // Measures from the side the text is aligned to. If the leftmost dark pixel is 485, that
        // is 20.53 mm and the gap is 0.53 mm.
        const double gapMm = (alignment & Qt::AlignRight) ? 30 - rightmost / px : leftmost / px - 20;
        // About half a millimetre of padding, plus the glyph's own side bearing.
        QVERIFY2(gapMm > 0.45 && gapMm < 0.8, qPrintable(QString::number(gapMm)));
    }
};

// Creates a GUI application before the tests run: fonts, painting and QPrinter need one, so the
// guiless main would not do here.
QTEST_MAIN(TstOutput)
#include "tst_output.moc"
