// Page-model tests: small layouts and datasets, asserting on what text
// stands where, on which page, in which colour.

#include "BandLayout.h"
#include "BandedReport.h"
#include "DocumentWriter.h"
#include "Fixtures.h"
#include "TextMetrics.h"

#include <cmath>

#include <QGuiApplication>
#include <QPointF>
#include <QRectF>
#include <QTest>

using namespace report;
using fixtures::ChamberReport;
using fixtures::kFont;

// Page positions are kept to a float's precision, well under a thousandth of
// a millimetre: they are compared to that.
bool closeMm(double a, double b) { return std::abs(a - b) < 1e-4; }
// Two points agree when both coordinates do, each within the same tolerance, so an error along one
// axis is not averaged away by the other.
bool closeMm(const QPointF& a, const QPointF& b) { return closeMm(a.x(), b.x()) && closeMm(a.y(), b.y()); }
// Compares opposite corners instead of position and size. An error in width or height shows up in
// the bottom right corner, which QRectF computes as position plus size.
bool closeMm(const QRectF& a, const QRectF& b) { return closeMm(a.topLeft(), b.topLeft()) && closeMm(a.bottomRight(), b.bottomRight()); }
// Twelve significant digits, because a number printed with the usual six would hide the
// differences closeMm rejects: 100.0002 would read as 100 in the message.
QString shownMm(double v) { return QString::number(v, 'g', 12); }
QString shownMm(const QPointF& p) { return QStringLiteral("(%1, %2)").arg(shownMm(p.x()), shownMm(p.y())); }
QString shownMm(const QRectF& r) { return shownMm(r.topLeft()) + QStringLiteral(" to ") + shownMm(r.bottomRight()); }
// Compares millimetres through the closeMm overload for the arguments' type, so both must be
// doubles, points or rectangles. The arguments appear more than once in the expansion and should
// have no side effects. Being built on QVERIFY2, it returns from the enclosing function on failure
// and so belongs in the test slot itself, not in a helper that returns a value.
#define QCOMPARE_MM(actual, expected)                                                                          \
    QVERIFY2(closeMm(actual, expected),                                                                        \
             qPrintable(QStringLiteral("%1 is %2, not %3").arg(QStringLiteral(#actual), shownMm(actual), shownMm(expected))))

using fixtures::Rows;
using fixtures::smallPage;
using fixtures::Table;
using fixtures::TableReport;

namespace {

// Texts of one element on a page, in drawing order.
QStringList texts(const Document& doc, int page, const QString& name)
{
    // A name that is not on the page gives an empty list, which is how the tests assert that
    // something was not printed.
    QStringList out;
    for (const Primitive* p : findPrimitives(doc.page(page), name))
        out << p->text;
    return out;
}

// The primitives of one element over the whole document, in page order and within a page in
// drawing order. The pointers refer to the document's own primitives, so they must be fetched
// again after a new generation replaces the document.
std::vector<const Primitive*> all(const Document& doc, const QString& name)
{
    std::vector<const Primitive*> out;
    for (int i = 0; i < doc.pageCount(); ++i)
        for (const Primitive* p : findPrimitives(doc.page(i), name))
            out.push_back(p);
    return out;
}

// The chamber report on a small page, under a page header.
void smallChamberReport(ChamberReport& r)
{
    // Of the 80 mm of content height, the page header and the page footer take 5 mm each, leaving
    // 70. On a page that opens a chamber its 6 mm header leaves 64 mm, room for twelve rows of 5
    // mm.
    smallPage(r.main);
    r.main.pageHeader().height = 5;
    r.main.pageHeader().addLabel(QStringLiteral("lblTitle"), QRectF(0, 0, 50, 5), QStringLiteral("Mapa"), kFont);
}

// Rows of two columns: a group number and a running number from 1. With a group size of 2, four
// rows come out as (1,1), (1,2), (2,3), (2,4). The default size 0 puts every row in group 1, and
// the test on it also keeps the division from running with a zero divisor.
Rows numbered(int n, int groupSize = 0)
{
    Rows rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({QVariant(groupSize ? i / groupSize + 1 : 1), QVariant(i + 1)});
    return rows;
}

} // namespace

// Qt Test runs the private slots as test functions, so a new test only needs a new slot. A slot
// whose name ends in _data fills the table of cases for the slot with the same name before the
// suffix, which then reads its values with QFETCH once per case.
class TstGenerator : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the first test. Expected texts such as "1.234" are written the
    // Brazilian way, so the default locale is fixed here and the results do not depend on the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("pt_BR"))); }

    // Follows the grouping from rows to pages and outline: a change of CAMARA starts a page and
    // adds a node, and the summary gets a page of its own but no node.
    void groupStartsNewPageWithOutlineNode()
    {
        // The rows come sorted by chamber, with two, one and two rows. Three chambers on a page
        // each, plus the summary page, give the four pages expected below.
        ChamberReport r({{QStringLiteral("C1"), 1}, {QStringLiteral("C1"), 2}, {QStringLiteral("C2"), 3},
                         {QStringLiteral("C3"), 4}, {QStringLiteral("C3"), 5}});
        smallChamberReport(r);
        BandedReport& rep = r.rep;

        auto doc = rep.generate();
        QVERIFY(doc->isComplete());
        QCOMPARE(doc->pageCount(), 4);
        QCOMPARE(texts(*doc, 0, "txtCamara"), QStringList{"C1"});
        QCOMPARE(texts(*doc, 0, "txtSeq"), (QStringList{"1", "2"}));
        QCOMPARE(texts(*doc, 1, "txtCamara"), QStringList{"C2"});
        QCOMPARE(texts(*doc, 2, "txtSeq"), (QStringList{"4", "5"}));
        QCOMPARE(texts(*doc, 3, "lblResumo"), QStringList{"Resumo"});
        // The summary has to leave the last chamber's page although there is plenty of room left
        // under its two rows.
        QVERIFY(texts(*doc, 2, "lblResumo").isEmpty());
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(texts(*doc, p, "lblTitle").size(), 1);
            const auto footer = findPrimitives(doc->page(p), "lblFooter");
            QCOMPARE(footer.size(), size_t(1));
            // The footer sits at the bottom of the content area, not right under the last row: 100
            // mm of paper less 10 of margin and 5 of footer puts its top at 85 mm on every page,
            // however few rows the page holds.
            QCOMPARE_MM(footer[0]->rect.top(), 100.0 - 10 - 5);
        }
        // The first detail sits under the page header and group header.
        QCOMPARE_MM(findPrimitives(doc->page(0), "txtSeq")[0]->rect.top(), 10.0 + 5 + 6);
        // Node pages are indexes from 0, so the second chamber points at page 1 and the third at
        // page 2.
        QCOMPARE(doc->outline().size(), size_t(3));
        QCOMPARE(doc->outline()[1].title, QStringLiteral("C2"));
        QCOMPARE(doc->outline()[1].page, 1);
        QCOMPARE(doc->outline()[2].page, 2);
    }

    // A group's continued header heads each further page of the group, and
    // no page of another group or of the summary.
    void continuedHeaderOnFurtherPagesOfItsGroup()
    {
        // Twenty rows of C1 need two pages: twelve fit under the chamber header on the first, and
        // the other eight follow on the second. The single C2 row then starts a page where the
        // continued header must not show.
        Rows rows;
        for (int i = 0; i < 20; ++i)
            rows.push_back({QStringLiteral("C1"), i + 1});
        rows.push_back({QStringLiteral("C2"), 21});
        ChamberReport r(rows);
        smallChamberReport(r);
        // A band apart from the chamber's ordinary header. The first page of a chamber gets the
        // ordinary one and its later pages get this one, so txtCamara and txtContinua tell which
        // of them was printed.
        Band& continued = r.chamber.continuedHeader();
        continued.height = 5;
        continued.addDataText(QStringLiteral("txtContinua"), QRectF(0, 0, 40, 5), r.table.pipeline, QStringLiteral("CAMARA"), kFont);

        auto doc = r.rep.generate();
        QCOMPARE(doc->pageCount(), 4);
        QCOMPARE(texts(*doc, 0, "txtSeq").size(), 12);
        QVERIFY(texts(*doc, 0, "txtContinua").isEmpty());
        QCOMPARE(texts(*doc, 1, "txtContinua"), QStringList{"C1"});
        // Under the page header, above the rows.
        QCOMPARE_MM(findPrimitives(doc->page(1), "txtContinua")[0]->rect.top(), 10.0 + 5);
        // The continued header takes its 5 mm from the page it heads, so the first row there
        // starts at 20 mm: margin 10, page header 5, continued header 5.
        QCOMPARE_MM(findPrimitives(doc->page(1), "txtSeq")[0]->rect.top(), 10.0 + 5 + 5);
        QCOMPARE(texts(*doc, 1, "txtSeq").size(), 8);
        QCOMPARE(texts(*doc, 2, "txtCamara"), QStringList{"C2"});
        QVERIFY(texts(*doc, 2, "txtContinua").isEmpty());
        QCOMPARE(texts(*doc, 3, "lblResumo"), QStringList{"Resumo"});
        QVERIFY(texts(*doc, 3, "txtContinua").isEmpty());
    }

    // Under each chamber node, a node for every page of that chamber; the
    // summary page belongs to no chamber.
    void outlinePageNodes_data()
    {
        QTest::addColumn<bool>("pageNodes");
        QTest::newRow("page nodes") << true;
        QTest::newRow("groups only") << false;
    }
    // Runs once with page nodes switched on and once with them off. The pages are the same in both
    // cases; only the children of the chamber nodes differ.
    void outlinePageNodes()
    {
        QFETCH(bool, pageNodes);
        Rows rows;
        // Thirty rows spread over three pages as 12, 14 and 4. The later pages hold fourteen
        // because they carry no chamber header, so the full 70 mm go to rows.
        for (int i = 1; i <= 30; ++i)
            rows.push_back({QStringLiteral("C1"), i});
        rows.push_back({QStringLiteral("C2"), 31});
        ChamberReport r(rows);
        smallChamberReport(r);
        BandedReport& rep = r.rep;
        rep.layout().outlinePageNodes = pageNodes;
        auto doc = rep.generate();
        QCOMPARE(doc->pageCount(), 5);  // C1 on three pages, C2, the summary
        const auto& outline = doc->outline();
        QCOMPARE(outline.size(), size_t(2));
        // The two-level outline is flattened into one list so that a single comparison checks both
        // the nesting and the order. The colon marks the chamber titles and keeps them apart from
        // the page titles.
        QStringList kids;
        QList<int> kidPages;
        for (const OutlineNode& chamber : outline) {
            kids << chamber.title + QLatin1Char(':');
            for (const OutlineNode& page : chamber.children) {
                kids << page.title;
                kidPages << page.page;
                // A page node points at the top of its page, unlike a node that has to lead to a
                // place further down.
                QCOMPARE(page.y, 0.0);
                QVERIFY(page.children.empty());
            }
        }
        if (pageNodes) {
            // The titles count pages from 1 through the whole document, not anew in each chamber:
            // the only page of C2 is "Página 4", while its index is 3.
            QCOMPARE(kids, QStringList({"C1:", "Página 1", "Página 2", "Página 3", "C2:", "Página 4"}));
            QCOMPARE(kidPages, QList<int>({0, 1, 2, 3}));
        } else {
            QCOMPARE(kids, QStringList({"C1:", "C2:"}));
        }
    }

    // Checks that a group set to start on a new page does not push itself off the first page when
    // only the title and the column header stand above it. Each of the two groups has two rows.
    void newPageGroupsWithTitleAndColumnHeader()
    {
        TableReport r({QStringLiteral("G"), QStringLiteral("SEQ")}, numbered(4, 2));
        // The names bind to the members of TableReport in their order of declaration, and the
        // reference means the report itself is configured, not a copy. Reordering those members
        // would silently change what the names stand for here and in the other tests that unpack
        // it.
        auto& [rep, t, main] = r;
        smallPage(main);
        main.title().height = 10;
        main.title().addLabel(QStringLiteral("lblTitle"), QRectF(0, 0, 50, 10), QStringLiteral("Título"), kFont);
        main.columnHeader().height = 5;
        main.columnHeader().addLabel(QStringLiteral("lblCol"), QRectF(0, 0, 50, 5), QStringLiteral("Seq."), kFont);
        Group& g = main.addGroup(QStringLiteral("g"), QStringLiteral("G"));
        g.newPage = true;
        g.header().height = 5;
        g.header().addDataText(QStringLiteral("txtG"), QRectF(0, 0, 20, 5), t.pipeline, QStringLiteral("G"), kFont);
        // The detail has a height but no elements: the rows take up room and print nothing.
        main.detail().height = 5;
        auto doc = rep.generate();
        // No page holds only headers: the first group follows the title.
        QCOMPARE(doc->pageCount(), 2);
        QCOMPARE(texts(*doc, 0, "lblTitle"), QStringList{"Título"});
        QCOMPARE(texts(*doc, 0, "txtG"), QStringList{"1"});
        QCOMPARE(texts(*doc, 1, "txtG"), QStringList{"2"});
        QCOMPARE(texts(*doc, 1, "lblCol"), QStringList{"Seq."});
        // On the second page the group header stands right under the 5 mm column header, at 10 +
        // 5. The title is not repeated there; if it were, its 10 mm would push the header down to
        // 25.
        QCOMPARE_MM(findPrimitives(doc->page(1), "txtG")[0]->rect.top(), 15.0);
    }

    // Rows in a two-column sub-report go down the first column to the page bottom, then down the
    // second, and only then on to a new page.
    void twoColumnsFillDownThenAcross()
    {
        BandedReport rep;
        // The main section gets no pipeline. Its detail is then printed once, which is why the
        // sub-report below appears a single time.
        Section& main = rep.layout().report();
        smallPage(main);
        Table t(rep.layout(), QStringLiteral("P2"), {QStringLiteral("LOTE"), QStringLiteral("SEQ")}, numbered(30));
        auto child = std::make_unique<Section>(QStringLiteral("ppChildReport4"));
        child->pipeline = t.pipeline;
        // With the child's margins at zero, its columns start exactly at the sub-report's left
        // edge. Together with the page margin of 10 mm, the column positions 0 and 90 become 10
        // and 100 on the page.
        child->page.margins = QMarginsF(0, 0, 0, 0);
        child->columns = 2;
        child->columnPositions = {0, 90};
        child->columnHeader().height = 5;
        child->columnHeader().addLabel(QStringLiteral("lblSeq"), QRectF(0, 0, 20, 5), QStringLiteral("Seq."), kFont);
        child->detail().height = 5;
        child->detail().addDataText(QStringLiteral("txtSeq"), QRectF(0, 0, 20, 5), t.pipeline, QStringLiteral("SEQ"), kFont);
        // The detail is designed only 5 mm high. It must be allowed to grow, since the sub-report
        // inside it fills the page.
        main.detail().height = 5;
        main.detail().canGrow = true;
        main.detail().addSubReport(QStringLiteral("ppSubReport4"), QRectF(0, 0, 180, 5), std::move(child));

        auto doc = rep.generate();
        // 80 mm: a header and 15 rows per column, 30 rows per page.
        QCOMPARE(doc->pageCount(), 1);
        const auto seq = all(*doc, "txtSeq");
        QCOMPARE(seq.size(), size_t(30));
        // The first row stands under the column header, at 10 + 5. The fifteenth starts at 15 + 14
        // x 5 = 85 and ends at 90, exactly the bottom of the content area, so the sixteenth has to
        // open the second column.
        QCOMPARE_MM(seq[0]->rect.topLeft(), QPointF(10, 15));
        QCOMPARE_MM(seq[14]->rect.topLeft(), QPointF(10, 85));
        QCOMPARE(seq[15]->text, QStringLiteral("16"));
        QCOMPARE_MM(seq[15]->rect.topLeft(), QPointF(100, 15));
        // The column header is printed once above each column, so two on this page.
        QCOMPARE(findPrimitives(doc->page(0), "lblSeq").size(), size_t(2));

        // Five rows more flow onto a second page, first column again.
        t.reload(numbered(35));
        doc = rep.generate();
        QCOMPARE(doc->pageCount(), 2);
        const auto page2 = findPrimitives(doc->page(1), "txtSeq");
        QCOMPARE(page2.size(), size_t(5));
        QCOMPARE(page2[0]->text, QStringLiteral("31"));
        QCOMPARE_MM(page2[0]->rect.topLeft(), QPointF(10, 15));
        // Rows 31 to 35 fit in the first column, and the unused second column gets no header.
        QCOMPARE(findPrimitives(doc->page(1), "lblSeq").size(), size_t(1));
    }

    // Here the rows go from left to right first: 45 lots in 20 columns make two full lines and a
    // third with five. The band around the sub-report must grow by the height of those lines.
    void twentyColumnsFillAcrossAndWrap()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        // Without a group size, numbered() sets G to 1 in all rows and LOTE to 1 up to 45, so the
        // text expected at index i is i + 1.
        Table t(rep.layout(), QStringLiteral("P5"), {QStringLiteral("G"), QStringLiteral("LOTE")}, numbered(45));
        auto child = std::make_unique<Section>(QStringLiteral("ppChildReport1"));
        child->pipeline = t.pipeline;
        child->page.margins = QMarginsF(3.81, 0, 3.81, 0);
        child->columns = 20;
        child->columnWidth = 8;
        child->fill = ColumnFill::AcrossThenDown;
        child->detail().height = 3;
        child->detail().addDataText(QStringLiteral("txtLote"), QRectF(0, 0, 8, 3), t.pipeline, QStringLiteral("LOTE"),
                                    FontSpec{QStringLiteral("Arial"), 7});
        main.detail().height = 4;
        main.detail().canGrow = true;
        main.detail().addLabel(QStringLiteral("lblLotes"), QRectF(0, 0, 30, 4), QStringLiteral("Lotes:"), kFont);
        main.detail().addSubReport(QStringLiteral("ppSubReport1"), QRectF(30, 0, 175, 4), std::move(child));
        main.summary().height = 4;
        main.summary().addLabel(QStringLiteral("lblFim"), QRectF(0, 0, 30, 4), QStringLiteral("Fim"), kFont);

        auto doc = rep.generate();
        const auto lots = all(*doc, "txtLote");
        QCOMPARE(lots.size(), size_t(45));
        // Three offsets add up for the first column: the page margin of 6.35 mm, the sub-report's
        // place at 30 mm in the band, and the child's own left margin of 3.81 mm.
        const double left = 6.35 + 30 + 3.81;
        for (int i = 0; i < 45; ++i) {
            QCOMPARE(lots[size_t(i)]->text, QString::number(i + 1));
            // The remainder gives the column and the integer quotient the line. Index 27, for
            // example, stands 7 x 8 = 56 mm from the first column and 3 mm below the first line.
            QCOMPARE_MM(lots[size_t(i)]->rect.left(), left + (i % 20) * 8);
            QCOMPARE_MM(lots[size_t(i)]->rect.top(), 6.35 + (i / 20) * 3);
        }
        // What follows the band starts under the third row.
        QCOMPARE_MM(findPrimitives(doc->page(0), "lblFim")[0]->rect.top(), 6.35 + 9);
    }

    void hiddenRegionHidesItsChildren_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }
    // Hiding a region takes the elements inside it off the page and leaves its neighbours in the
    // band alone.
    void hiddenRegionHidesItsChildren()
    {
        QFETCH(bool, visible);
        BandedReport rep;
        Section& main = rep.layout().report();
        main.detail().height = 10;
        // Children of a region are placed in the coordinates of the band, not of the region. The
        // shape and the label therefore repeat the region's 50 mm offset instead of starting at 0.
        Element& region = main.detail().addRegion(QStringLiteral("ppRegionConformePara"), QRectF(50, 0, 60, 10));
        region.addShape(QStringLiteral("ppShape45"), QRectF(50, 0, 60, 10), Qt::white);
        region.addLabel(QStringLiteral("lblConforme"), QRectF(50, 0, 60, 10), QStringLiteral("Conforme Para"), kFont);
        main.detail().addLabel(QStringLiteral("lblLote"), QRectF(0, 0, 40, 10), QStringLiteral("Lote"), kFont);
        // Only the region's flag is changed, through a lookup by name. The children keep their own
        // visible flag, and what is checked below is that the parent's setting decides for them.
        rep.element(QStringLiteral("ppRegionConformePara")).visible = visible;

        auto doc = rep.generate();
        QCOMPARE(findPrimitives(doc->page(0), "ppShape45").size(), size_t(visible ? 1 : 0));
        QCOMPARE(findPrimitives(doc->page(0), "lblConforme").size(), size_t(visible ? 1 : 0));
        QCOMPARE(texts(*doc, 0, "lblLote"), QStringList{"Lote"});
    }

    // A count that starts again in each group, next to a sum that runs over the whole report, both
    // printed with thousands separators.
    void countResetsPerGroupWithThousands()
    {
        // Three lots: one row in the first, 1234 in the second, and two in the third, one of them
        // with a null in the counted column.
        Rows rows{{1, 10}};
        for (int i = 0; i < 1234; ++i)
            rows.push_back({2, 100 + i});
        rows.push_back({3, QVariant()});   // a null is not counted
        rows.push_back({3, 7});
        TableReport r({QStringLiteral("SEQ_LOTE"), QStringLiteral("SEQUENCIA_ABATE")}, rows);
        auto& [rep, t, main] = r;
        main.detail().height = 1;
        Group& lot = main.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("SEQ_LOTE"));
        lot.footer().height = 3.2;
        lot.footer().addLabel(QStringLiteral("lblTotal"), QRectF(0, 0, 20, 3.2), QStringLiteral("TOTAL:"), kFont);
        Element& calc = lot.footer().addCalc(QStringLiteral("ppDBCalc1"), QRectF(20, 0, 30, 3.2), CalcKind::Count,
                                             t.pipeline, QStringLiteral("SEQUENCIA_ABATE"), kFont);
        // Ties the count to the lot, so each footer shows its own rows. The sum in the summary is
        // given no reset group and runs from the first row to the last.
        calc.resetGroup = &lot;
        // The two parts are for positive and negative numbers. The comma asks for grouping by
        // thousands, and the locale set in initTestCase supplies the dot seen in "1.234".
        calc.displayFormat = QStringLiteral("#,0;-#,0");
        main.summary().height = 4;
        Element& sum = main.summary().addCalc(QStringLiteral("ppDBCalc4"), QRectF(0, 0, 30, 4), CalcKind::Sum,
                                              t.pipeline, QStringLiteral("SEQ_LOTE"), kFont);
        sum.displayFormat = QStringLiteral("#,0;-#,0");

        auto doc = rep.generate();
        QStringList totals;
        // Collected over all pages, because with more than a thousand rows the footers do not
        // share one page.
        for (const Primitive* p : all(*doc, "ppDBCalc1"))
            totals << p->text;
        // The third lot has two rows but counts 1, as its null is left out. The sum below runs
        // over SEQ_LOTE instead, which is set in both rows, so there the third lot adds its number
        // twice.
        QCOMPARE(totals, (QStringList{"1", "1.234", "1"}));
        QCOMPARE(all(*doc, "lblTotal").size(), size_t(3));
        QCOMPARE(all(*doc, "ppDBCalc4")[0]->text, QStringLiteral("2.475"));   // 1 + 2*1234 + 3*2

        // Run again: the totals start from zero at every generation.
        doc = rep.generate();
        QCOMPARE(all(*doc, "ppDBCalc1")[1]->text, QStringLiteral("1.234"));
        QCOMPARE(all(*doc, "ppDBCalc4")[0]->text, QStringLiteral("2.475"));
    }

    // The total of pages is known only when generation ends, and still it must stand in the footer
    // of the first page as well as the last.
    void pageNofMOnEveryPage()
    {
        TableReport r({QStringLiteral("G"), QStringLiteral("SEQ")}, numbered(40, 10));
        auto& [rep, t, main] = r;
        smallPage(main);
        Group& g = main.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("G"));
        g.newPage = true;
        main.detail().height = 4;    // 10 rows of 4 mm: two pages hold 80 mm
        main.pageFooter().height = 5;
        main.pageFooter().addSystemVariable(QStringLiteral("ppSystemVariable4"), QRectF(100, 0, 80, 5),
                                            SystemVariableKind::PageNofM, kFont);
        main.pageFooter().addSystemVariable(QStringLiteral("ppSystemVariable2"), QRectF(0, 0, 80, 5),
                                            SystemVariableKind::PrintDateTime, kFont);
        // The summary has a height but no elements. It still takes a page with a footer, so four
        // groups and the summary make five pages.
        main.summary().newPage = true;
        main.summary().height = 5;
        // Stands in for the clock, so the printed time can be compared with a fixed text.
        rep.fixedPrintDateTime = QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5));

        QList<int> published;
        QStringList seenAtPublish;
        auto doc = rep.generate();
        QCOMPARE(doc->pageCount(), 5);
        for (int p = 0; p < doc->pageCount(); ++p) {
            QCOMPARE(texts(*doc, p, "ppSystemVariable4"), QStringList{QStringLiteral("Página %1 de 5").arg(p + 1)});
            QCOMPARE(texts(*doc, p, "ppSystemVariable2"), QStringList{"15/12/2026 08:30:05"});
        }
    }

    // Records what a listener sees while the report is still being generated: which pages arrive,
    // whether the document is complete by then, and what the footer says at that moment.
    void pagesArePublishedBeforeTheEnd()
    {
        TableReport r({QStringLiteral("G"), QStringLiteral("SEQ")}, numbered(30, 10));
        auto& [rep, t, main] = r;
        smallPage(main);
        main.addGroup(QStringLiteral("g"), QStringLiteral("G")).newPage = true;
        main.detail().height = 4;
        main.pageFooter().height = 5;
        main.pageFooter().addSystemVariable(QStringLiteral("nOfM"), QRectF(0, 0, 50, 5), SystemVariableKind::PageNofM, kFont);
        QList<int> published;
        QList<bool> completeWhenPublished;
        QStringList firstFooterWhenPublished;
        Document* started = nullptr;
        // The document does not exist before generate() runs, so its signal can only be connected
        // from within documentStarted, which must come before the first page is added. Both
        // handlers write to locals of this test, which stay alive during the call.
        connect(&rep, &Report::documentStarted, this, [&](Document* doc) {
            started = doc;
            connect(doc, &Document::pageAdded, this, [&, doc](int index) {
                published << index;
                completeWhenPublished << doc->isComplete();
                // Reading the footer here also shows that it is already on the page when the page
                // is announced. If it were missing, value(0) would give an empty string instead of
                // failing on the index.
                firstFooterWhenPublished << texts(*doc, index, "nOfM").value(0);
            });
        });
        auto doc = rep.generate();
        // The document announced at the start is the very one generate() returns, so a viewer that
        // attached to it early needs no second one at the end.
        QCOMPARE(started, doc.get());
        QCOMPARE(doc->pageCount(), 3);
        QCOMPARE(published, (QList<int>{0, 1, 2}));
        // The first pages show before the end; their totals are filled in at the end.
        QCOMPARE(completeWhenPublished, (QList<bool>{false, false, false}));
        // While the total is unknown a question mark holds its place. The same text is replaced in
        // the finished document, as the next check shows.
        QCOMPARE(firstFooterWhenPublished.first(), QStringLiteral("Página 1 de ?"));
        QCOMPARE(texts(*doc, 0, "nOfM"), QStringList{"Página 1 de 3"});
    }

    // A block that must stay in one piece may have to be moved to the next page. Listeners must
    // not be told of a page on account of an attempt that is then undone.
    void keptTogetherBlockPublishesNothingItTakesBack()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        smallPage(main);
        Rows rows;
        for (int i = 0; i < 12; ++i)
            rows.push_back({i});
        Table t(rep.layout(), QStringLiteral("P"), {QStringLiteral("N")}, rows);
        // The title leaves 30 mm. The block of twelve rows needs 60, too much for the rest of this
        // page but not for a fresh one with 80.
        main.title().height = 50;
        auto child = std::make_unique<Section>(QStringLiteral("block"));
        child->pipeline = t.pipeline;
        child->detail().height = 5;
        child->detail().addDataText(QStringLiteral("txtN"), QRectF(0, 0, 20, 5), t.pipeline, QStringLiteral("N"), kFont);
        main.summary().height = 5;
        // addSubReport returns the new element, so the flag is set on it directly. The child
        // section is handed over in the same call and has to be fully set up before.
        main.summary().addSubReport(QStringLiteral("sub"), QRectF(0, 0, 100, 5), std::move(child)).keepTogether = true;
        QList<int> published;
        connect(&rep, &Report::documentStarted, this, [&](Document* doc) {
            connect(doc, &Document::pageAdded, this, [&](int index) { published << index; });
        });
        auto doc = rep.generate();
        QCOMPARE(doc->pageCount(), 2);
        // Each page is announced once and in order. An abandoned attempt that had been published
        // would leave an extra or repeated index here.
        QCOMPARE(published, (QList<int>{0, 1}));
        QVERIFY(findPrimitives(doc->page(0), "txtN").empty());
        QCOMPARE(findPrimitives(doc->page(1), "txtN").size(), size_t(12));
    }

    // A memo too long for one line makes its own row taller, moves the next row down and stretches
    // the rule beside it. The short text of the second row shows that the growth does not carry
    // over.
    void memoWrapsAndGrowsItsBand()
    {
        TableReport r({QStringLiteral("STATUS"), QStringLiteral("N")},
                      {{QString(60, QLatin1Char('X')), 1}, {QStringLiteral("curto"), 2}});
        auto& [rep, t, main] = r;
        main.detail().height = 4.5;
        main.detail().canGrow = true;
        main.detail().addMemo(QStringLiteral("memoStatus"), QRectF(0, 0, 15, 4.5), t.pipeline, QStringLiteral("STATUS"), kFont);
        Element& rule = main.detail().addLine(QStringLiteral("lineRight"), QRectF(15, 0, 0.1, 4.5), LinePosition::Left);
        rule.stretchWithParent = true;
        main.detail().addDataText(QStringLiteral("txtN"), QRectF(20, 0, 10, 4.5), t.pipeline, QStringLiteral("N"), kFont);

        auto doc = rep.generate();
        const auto memos = findPrimitives(doc->page(0), "memoStatus");
        QCOMPARE(memos.size(), size_t(2));
        QVERIFY(memos[0]->wordWrap());
        // 60 letters in 15 mm at 8 pt: several lines, so the first row is taller.
        const double grown = memos[0]->rect.height();
        QVERIFY2(grown > 3 * 4.5, qPrintable(QString::number(grown)));
        const auto n = findPrimitives(doc->page(0), "txtN");
        // The memo fills the whole height of the band in the design, so the row becomes as tall as
        // the memo and the next one starts right below.
        QCOMPARE_MM(n[1]->rect.top(), n[0]->rect.top() + grown);
        // Back to the design height: every row is laid out from the original 4.5 mm, not from what
        // the row before had grown to.
        QCOMPARE_MM(memos[1]->rect.height(), 4.5);
        // The rule stretches with the row it belongs to.
        const auto rules = findPrimitives(doc->page(0), "lineRight");
        QCOMPARE(rules[0]->line().length(), grown);
        QCOMPARE(rules[1]->line().length(), 4.5);
    }

    // A region anchored to the bottom of a growing band moves with that bottom, and its line and
    // label keep their place inside it.
    void bottomAnchoredRegionFollowsTheBandBottom()
    {
        TableReport r({QStringLiteral("TXT")}, {{QString(200, QLatin1Char('W'))}});
        auto& [rep, t, main] = r;
        Band& band = main.detail();
        // The design leaves 25 mm between the memo's bottom at 5 and the band's bottom at 30. That
        // distance is what the expected band bottom is worked out from below.
        band.height = 30;
        band.canGrow = true;
        band.addMemo(QStringLiteral("memo"), QRectF(0, 0, 20, 5), t.pipeline, QStringLiteral("TXT"), kFont);
        Element& sig = band.addRegion(QStringLiteral("ppRegionAssinatura"), QRectF(0, 20, 200, 10));
        sig.anchorBottom = true;
        sig.addLine(QStringLiteral("lineSig"), QRectF(10, 22, 80, 0.1), LinePosition::Top);
        sig.addLabel(QStringLiteral("lblInspetor"), QRectF(10, 24, 80, 4), QStringLiteral("Inspetor da Rastreabilidade"), kFont);
        band.addLabel(QStringLiteral("lblAfter"), QRectF(100, 0, 40, 5), QStringLiteral("x"), kFont);

        auto doc = rep.generate();
        const Primitive* memo = findPrimitives(doc->page(0), "memo")[0];
        const double bandTop = 6.35;
        // The band grows by what the memo grew: 25 mm stay under it.
        const double bandBottom = memo->rect.bottom() + 25;
        QVERIFY(memo->rect.bottom() > bandTop + 5);
        // The label was placed at 24 in a band 30 high, so 6 mm above the bottom; the line at 22
        // stands 8 mm above it. Both are measured from the grown bottom.
        QCOMPARE_MM(findPrimitives(doc->page(0), "lblInspetor")[0]->rect.top(), bandBottom - 6);
        QCOMPARE_MM(findPrimitives(doc->page(0), "lineSig")[0]->line().y1(), bandBottom - 8);
    }

    // One band laid out on its own, from the texts it is given: a memo grows
    // the band, the element placed against it moves down, a bottom-anchored
    // one keeps its distance to the new bottom, a hidden one is left out.
    void bandLaidOutAlone()
    {
        Band band(BandKind::Detail, QStringLiteral("detail"));
        band.height = 10;
        band.canGrow = true;
        // The memo is given no pipeline. Its text comes from the callback passed to layoutBand, so
        // neither rows nor a report are needed here.
        Element& memo = band.addMemo(QStringLiteral("memo"), QRectF(0, 0, 20, 5), nullptr, QStringLiteral("TXT"), kFont);
        band.addLabel(QStringLiteral("below"), QRectF(0, 6, 20, 2), QStringLiteral("b"), kFont).shiftRelativeTo = &memo;
        band.addLabel(QStringLiteral("foot"), QRectF(0, 8, 20, 2), QStringLiteral("f"), kFont).anchorBottom = true;
        band.addLabel(QStringLiteral("hidden"), QRectF(30, 0, 20, 2), QStringLiteral("h"), kFont).visible = false;
        const QString longText(200, QLatin1Char('W'));
        // The callback picks the long text by comparing addresses, which singles out the memo; the
        // other elements answer with the text they were given.
        const BandLayout bl = layoutBand(band, [&](const Element& e) { return &e == &memo ? longText : e.text; });
        // The memo was designed 5 mm high, so whatever its wrapped text needs beyond that is the
        // growth expected of the band and of the elements that move.
        const double grown = wrappedTextHeight(longText, kFont, 20) - 5;
        QVERIFY(grown > 0);
        QCOMPARE(bl.height, 10 + grown);
        // The memo and the label below it. The bottom-anchored label is kept in a list of its own,
        // and the hidden one is in neither.
        QCOMPARE(bl.items.size(), size_t(2));
        QCOMPARE(bl.items[0].text, longText);
        QCOMPARE(bl.items[1].r.top(), 6 + grown);
        QCOMPARE(bl.anchored.size(), size_t(1));
        // Placed at 8 in a band 10 high, the label keeps its 2 mm to the bottom: 10 + grown - 2.
        QCOMPARE(bl.anchored[0].r.top(), 8 + grown);
        QVERIFY(bl.subReports.empty());
    }

    // Heights are remembered per text, font and width: a text measured once
    // answers for another width or font with its own height.
    void textHeightsByWidthAndFont()
    {
        const QString text(200, QLatin1Char('W'));
        const double narrow = wrappedTextHeight(text, kFont, 20);
        const double wide = wrappedTextHeight(text, kFont, 40);
        QVERIFY(wide < narrow);
        // Asked again after another width came in between: the answer must be the one for 20 mm,
        // not the last one measured.
        QCOMPARE(wrappedTextHeight(text, kFont, 20), narrow);
        FontSpec larger = kFont;
        larger.pointSize *= 2;
        QVERIFY(wrappedTextHeight(text, larger, 20) > narrow);
        FontSpec bold = kFont;
        bold.bold = true;
        // Not strictly greater, since wider letters need not lead to one more line.
        QVERIFY(wrappedTextHeight(text, bold, 20) >= narrow);
        QVERIFY(wrappedTextHeight(text.left(10), kFont, 20) < narrow);
    }

    // A frame drawn behind a list must reach around it although the list's height is known only
    // after its rows are laid out, and it must still be drawn first.
    void frameStretchesAroundGrowingSubReport()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        Rows lots;
        for (int i = 0; i < 20; ++i)
            lots.push_back({i + 1});
        Table t(rep.layout(), QStringLiteral("P5"), {QStringLiteral("LOTE")}, lots);
        Band& band = main.title();
        band.height = 10;
        band.canGrow = true;
        band.addShape(QStringLiteral("frame"), QRectF(0, 0, 100, 10)).stretchWithParent = true;
        auto child = std::make_unique<Section>(QStringLiteral("lots"));
        child->pipeline = t.pipeline;
        child->page.margins = QMarginsF();
        // Twenty lots in three columns make seven lines, the last with two lots, so the list is 7
        // x 3 = 21 mm high instead of the 4 mm it was designed with.
        child->columns = 3;
        child->columnWidth = 10;
        child->fill = ColumnFill::AcrossThenDown;
        child->detail().height = 3;
        child->detail().addDataText(QStringLiteral("txtLote"), QRectF(0, 0, 10, 3), t.pipeline, QStringLiteral("LOTE"), kFont);
        band.addSubReport(QStringLiteral("ppSubReport1"), QRectF(20, 5, 60, 4), std::move(child));
        main.summary().height = 5;
        main.summary().addLabel(QStringLiteral("after"), QRectF(0, 0, 20, 5), QStringLiteral("x"), kFont);

        auto doc = rep.generate();
        // 7 rows of 3 mm from 5 mm, and the 1 mm that stood under the list.
        const auto& items = doc->page(0).items;
        QCOMPARE(items.front().elementName(), QStringLiteral("frame"));   // still under the lots
        // The list starts at 5 mm and is 21 high, and 1 mm stays free under it as in the design: 5
        // + 21 + 1 = 27. The frame takes the full height of the grown band.
        QCOMPARE_MM(items.front().rect, QRectF(6.35, 6.35, 100, 27));
        QCOMPARE_MM(findPrimitives(doc->page(0), "after")[0]->rect.top(), 6.35 + 27);
    }

    // Page totals can stand in a band itself, in an element drawn late, and in the rows of a
    // sub-report that crosses pages. All of them have to be filled in at the end with the page
    // they were printed on and the final count.
    void pageTotalsInsideABandWithSubReport()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        smallPage(main);
        Rows rows;
        // Forty rows of 5 mm, starting 5 mm into the band, spread as 15, 16 and 9 over three
        // pages.
        for (int i = 0; i < 40; ++i)
            rows.push_back({i});
        Table t(rep.layout(), QStringLiteral("P"), {QStringLiteral("N")}, rows);
        Band& band = main.title();
        band.height = 10;
        band.canGrow = true;
        band.addSystemVariable(QStringLiteral("before"), QRectF(0, 0, 40, 4), SystemVariableKind::PageNofM, kFont);
        // Band-high, so drawn once the band's height is known and moved under the rest.
        Element& boxed = band.addSystemVariable(QStringLiteral("boxed"), QRectF(50, 0, 40, 4), SystemVariableKind::PageCount, kFont);
        boxed.stretchWithParent = true;
        boxed.pen = Qt::black;
        auto child = std::make_unique<Section>(QStringLiteral("rows"));
        child->pipeline = t.pipeline;
        child->detail().height = 5;
        child->detail().addSystemVariable(QStringLiteral("inner"), QRectF(0, 0, 40, 5), SystemVariableKind::PageNofM, kFont);
        band.addSubReport(QStringLiteral("sub"), QRectF(0, 5, 100, 5), std::move(child));

        auto doc = rep.generate();
        QCOMPARE(doc->pageCount(), 3);
        QCOMPARE(texts(*doc, 0, "before"), QStringList{"Página 1 de 3"});
        // PageCount prints the bare total, where PageNofM prints the page number with it.
        QCOMPARE(texts(*doc, 0, "boxed"), QStringList{"3"});
        const QStringList inner0 = texts(*doc, 0, "inner");
        // From 15 mm down to 90 there is room for fifteen rows. Each carries a text of its own
        // that waits for the total, and none may be left with the placeholder.
        QCOMPARE(inner0.size(), 15);
        QVERIFY(std::all_of(inner0.begin(), inner0.end(), [](const QString& s) { return s == QStringLiteral("Página 1 de 3"); }));
        QCOMPARE(texts(*doc, 1, "inner").first(), QStringLiteral("Página 2 de 3"));
        // The box reaches the page bottom, the band having gone on to the next page.
        QCOMPARE_MM(findPrimitives(doc->page(0), "boxed")[0]->rect.bottom(), 90.0);
        // Putting the box first shifts the place of everything else in the page's list. The checks
        // above make sure that the totals still reached the right texts.
        QCOMPARE(doc->page(0).items.front().elementName(), QStringLiteral("boxed"));
    }

    // Growth moves only the elements placed against the one that grew. A label at the same height
    // without such a tie stays where it was designed.
    void elementMovesAfterGrowingSibling()
    {
        TableReport r({QStringLiteral("TXT")}, {{QString(120, QLatin1Char('M'))}});
        auto& [rep, t, main] = r;
        Band& band = main.detail();
        band.height = 20;
        band.canGrow = true;
        Element& memo = band.addMemo(QStringLiteral("memoA"), QRectF(0, 2, 30, 5), t.pipeline, QStringLiteral("TXT"), kFont);
        Element& below = band.addLabel(QStringLiteral("lblBelow"), QRectF(0, 9, 30, 4), QStringLiteral("depois"), kFont);
        below.shiftRelativeTo = &memo;
        band.addLabel(QStringLiteral("lblFixed"), QRectF(40, 9, 30, 4), QStringLiteral("fixo"), kFont);

        auto doc = rep.generate();
        const Primitive* m = findPrimitives(doc->page(0), "memoA")[0];
        // The memo was designed from 2 to 7 mm in the band, and the band starts at the page margin
        // of 6.35. What its bottom has beyond that is the growth the label below must follow.
        const double growth = m->rect.bottom() - (6.35 + 7);
        QVERIFY(growth > 5);
        QCOMPARE_MM(findPrimitives(doc->page(0), "lblBelow")[0]->rect.top(), 6.35 + 9 + growth);
        QCOMPARE_MM(findPrimitives(doc->page(0), "lblFixed")[0]->rect.top(), 6.35 + 9);
    }

    // The same rule between two sub-reports: the second keeps its distance to the first however
    // many rows the first one prints.
    void subReportMovesAfterGrowingSubReport()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        Table legend(rep.layout(), QStringLiteral("P3"), {QStringLiteral("DESCRICAO")},
                     {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
        Table anomalies(rep.layout(), QStringLiteral("P6"), {QStringLiteral("DESCRICAO")}, {{QStringLiteral("z")}});
        // Builds a section with a 6 mm title and a 4 mm row for each record. The element names are
        // made from the given name, so that the two legends can be found separately on the page.
        auto makeLegend = [&](const QString& name, Pipeline* p, const QString& title) {
            auto s = std::make_unique<Section>(name);
            s->pipeline = p;
            s->page.margins = QMarginsF();
            s->title().height = 6;
            s->title().addLabel(name + QLatin1String("Title"), QRectF(0, 0, 100, 6), title, kFont);
            s->detail().height = 4;
            s->detail().addDataText(name + QLatin1String("Text"), QRectF(0, 0, 100, 4), p, QStringLiteral("DESCRICAO"), kFont);
            return s;
        };
        Band& band = main.summary();
        band.height = 40;
        band.canGrow = true;
        Element& first = band.addSubReport(QStringLiteral("ppSubReport6"), QRectF(0, 5, 110, 10),
                                           makeLegend(QStringLiteral("legend"), legend.pipeline, QStringLiteral("Legenda Habilitações")));
        Element& second = band.addSubReport(QStringLiteral("ppSubReport2"), QRectF(0, 17, 110, 10),
                                            makeLegend(QStringLiteral("anomaly"), anomalies.pipeline, QStringLiteral("Legenda Anomalias")));
        // The first was designed from 5 to 15 and the second at 17, so a gap of 2 mm. The first
        // grows from 10 to 18 mm, and the second moves by the same 8 mm, to 25.
        second.shiftRelativeTo = &first;

        auto doc = rep.generate();
        // First legend: title 6 + 3 rows of 4 = 18 mm from 5; the second starts 2 mm under it.
        QCOMPARE_MM(findPrimitives(doc->page(0), "legendTitle")[0]->rect.top(), 6.35 + 5);
        QCOMPARE_MM(findPrimitives(doc->page(0), "anomalyTitle")[0]->rect.top(), 6.35 + 5 + 18 + 2);
        QCOMPARE(texts(*doc, 0, "anomalyText"), QStringList{"z"});
    }

    // A text an element prints on row after row is kept once.
    void repeatedTextKeptOnce()
    {
        // Texts read from a database: each row's its own copy.
        const auto cell = [](const char* text) { return QVariant(QString::fromUtf8(text)); };
        // Two neighbouring repeats, and one that returns after a different text, so that
        // remembering only the last text would not be enough.
        TableReport r({QStringLiteral("STATUS")}, {{cell("UE")}, {cell("UE")}, {cell("NÃO")}, {cell("NÃO")},
                                                   {cell("UE, CN, MI")}, {cell("CN, MI")}, {cell("UE, CN, MI")}});
        auto& [rep, t, main] = r;
        main.detail().height = 3;
        main.detail().addDataText(QStringLiteral("txtStatus"), QRectF(0, 0, 50, 3), t.pipeline, QStringLiteral("STATUS"), kFont);
        auto doc = rep.generate();
        const auto cells = findPrimitives(doc->page(0), "txtStatus");
        QCOMPARE(texts(*doc, 0, "txtStatus"), (QStringList{"UE", "UE", "NÃO", "NÃO", "UE, CN, MI", "CN, MI", "UE, CN, MI"}));
        // Compares the addresses of the characters, not the characters: equal addresses mean that
        // both strings share one buffer.
        QCOMPARE(cells[0]->text.constData(), cells[1]->text.constData());
        QCOMPARE(cells[2]->text.constData(), cells[3]->text.constData());
        // Also when other texts came between.
        QCOMPARE(cells[6]->text.constData(), cells[4]->text.constData());
        // Different texts must not end up in the same buffer, even where one ends with the other.
        QVERIFY(cells[5]->text.constData() != cells[4]->text.constData());
    }

    // A rule run before each row changes colours by name. The primitives already printed must keep
    // the look they had, since the elements themselves are changed again for the next row.
    void beforePrintChangesElementsPerRow()
    {
        TableReport r({QStringLiteral("GRAXARIA"), QStringLiteral("STATUS")},
                {{0, QStringLiteral("UE")}, {1, QStringLiteral("NÃO")}, {0, QStringLiteral("UE")}});
        auto& [rep, t, main] = r;
        main.detail().height = 3;
        main.detail().addShape(QStringLiteral("ppShape45"), QRectF(0, 0, 50, 3), Qt::white);
        main.detail().addDataText(QStringLiteral("ppDBText4"), QRectF(0, 0, 50, 3), t.pipeline, QStringLiteral("STATUS"), kFont);
        Pipeline* p = t.pipeline;
        int runs = 0;
        auto& layout = rep;   // a structured binding cannot be captured by clang 14
        // Runs before the band is laid out for a row, when currentRow() already points at that
        // row. The counter and the report are captured by reference, so the event may only run
        // while this test's locals exist.
        main.detail().beforePrint = [&layout, p, &runs] {
            ++runs;
            const bool rendering = p->value(p->currentRow(), p->fieldIndex(QStringLiteral("GRAXARIA"))).toInt() == 1;
            // Both outcomes are set each time. The elements keep their values from row to row, so
            // setting only the red case would leave the third row red as well.
            layout.element(QStringLiteral("ppShape45")).fill = rendering ? QColor(Qt::red) : QColor(Qt::white);
            layout.element(QStringLiteral("ppDBText4")).color = rendering ? QColor(Qt::white) : QColor(Qt::black);
        };
        auto doc = rep.generate();
        const auto shapes = findPrimitives(doc->page(0), "ppShape45");
        const auto textsOnPage = findPrimitives(doc->page(0), "ppDBText4");
        QCOMPARE(shapes[0]->fill(), QColor(Qt::white));
        QCOMPARE(shapes[1]->fill(), QColor(Qt::red));
        QCOMPARE(textsOnPage[1]->color(), QColor(Qt::white));
        QCOMPARE(shapes[2]->fill(), QColor(Qt::white));
        QCOMPARE(textsOnPage[2]->color(), QColor(Qt::black));
        // Rows that look alike share one style; a row a rule changed has a
        // style of its own.
        QVERIFY(shapes[0]->sharesStyleWith(*shapes[2]));
        QVERIFY(!shapes[0]->sharesStyleWith(*shapes[1]));
        QVERIFY(textsOnPage[0]->sharesStyleWith(*textsOnPage[2]));
        // One run for each of the three rows, with no extra run for measuring or for a second
        // attempt.
        QCOMPARE(runs, 3);
        rep.generate();
        QCOMPARE(runs, 6);   // events run again at every generation
    }

    // A header's event may load the rows that the sub-report beneath it is about to print, as when
    // a query is reopened for each master record.
    void groupHeaderEventReopensChildDataset()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        Table chambers(rep.layout(), QStringLiteral("P1"), {QStringLiteral("NUMERO_CAMARA")}, {{1}, {2}});
        Table carcasses(rep.layout(), QStringLiteral("P2"), {QStringLiteral("CAMARA"), QStringLiteral("SEQ")}, {});
        main.pipeline = chambers.pipeline;
        Group& g = main.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("NUMERO_CAMARA"));
        g.newPage = true;
        g.header().height = 5;
        Pipeline* cp = chambers.pipeline;
        // Chamber 1 gets two rows, 100 and 101; chamber 2 gets four, 200 to 203. The event must
        // finish before the detail's sub-report reads its pipeline, or the page would show the
        // rows of the chamber before, or none on the first.
        g.header().beforePrint = [&carcasses, cp] {
            const int chamber = cp->value(cp->currentRow(), 0).toInt();
            Rows rows;
            for (int i = 0; i < chamber * 2; ++i)
                rows.push_back({chamber, chamber * 100 + i});
            carcasses.reload(rows);
        };
        g.header().addCalc(QStringLiteral("txtTotal"), QRectF(0, 0, 40, 5), CalcKind::Count, carcasses.pipeline,
                           QStringLiteral("SEQ"), kFont);
        auto child = std::make_unique<Section>(QStringLiteral("grid"));
        child->pipeline = carcasses.pipeline;
        child->detail().height = 4;
        child->detail().addDataText(QStringLiteral("txtSeq"), QRectF(0, 0, 20, 4), carcasses.pipeline, QStringLiteral("SEQ"), kFont);
        main.detail().height = 4;
        main.detail().addSubReport(QStringLiteral("ppSubReport4"), QRectF(0, 0, 200, 4), std::move(child));

        auto doc = rep.generate();
        QCOMPARE(doc->pageCount(), 2);
        // Page by page, only the rows loaded for that chamber show: the second load replaced the
        // first instead of adding to it.
        QCOMPARE(texts(*doc, 0, "txtSeq"), (QStringList{"100", "101"}));
        QCOMPARE(texts(*doc, 1, "txtSeq"), (QStringList{"200", "201", "202", "203"}));
    }

    // The same layout generated twice, with only keepTogether changed in between, shows what the
    // flag does to a block that does not fit in the rest of the page.
    void keepTogetherMovesSubReportToNewPage()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        smallPage(main);
        Table t(rep.layout(), QStringLiteral("P4"), {QStringLiteral("N")}, {{1}, {2}, {3}, {4}, {5}});
        main.title().height = 60;   // 20 mm left: the 5 x 5 mm block does not fit
        auto child = std::make_unique<Section>(QStringLiteral("resumo"));
        child->pipeline = t.pipeline;
        child->detail().height = 5;
        child->detail().addDataText(QStringLiteral("txtN"), QRectF(0, 0, 20, 5), t.pipeline, QStringLiteral("N"), kFont);
        main.summary().height = 10;
        Element& sub = main.summary().addSubReport(QStringLiteral("ppSubReport5"), QRectF(0, 0, 180, 10), std::move(child));

        // Without the flag the block is split: four rows of 5 mm fill the 20 mm left under the
        // title, and the fifth goes to the next page.
        sub.keepTogether = false;
        auto doc = rep.generate();
        QCOMPARE(doc->pageCount(), 2);
        QCOMPARE(texts(*doc, 0, "txtN"), (QStringList{"1", "2", "3", "4"}));

        // The block's 25 mm fit on a fresh page, so all of it moves and its first row stands at
        // the top margin. The flag takes effect at the next generation, without rebuilding the
        // layout.
        sub.keepTogether = true;
        doc = rep.generate();
        QCOMPARE(doc->pageCount(), 2);
        QVERIFY(texts(*doc, 0, "txtN").isEmpty());
        QCOMPARE(texts(*doc, 1, "txtN"), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE_MM(findPrimitives(doc->page(1), "txtN")[0]->rect.top(), 10.0);
    }

    // A kept-together block moves to a fresh page only when it fits there;
    // one taller than a page starts where it is, so no page is left blank.
    void keepTogetherOnlyWhenItFitsAPage_data()
    {
        QTest::addColumn<double>("titleHeight");
        QTest::addColumn<bool>("summaryNewPage");
        QTest::addColumn<double>("subTop");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // A title of 10 mm leaves 70, enough for the 25 mm of five rows. With a title of 60 only
        // 20 are left, and the block moves as a whole to the second page.
        QTest::newRow("fits where it starts") << 10.0 << false << 0.0 << 5 << QList<int>{5};
        QTest::newRow("fits on a fresh page") << 60.0 << false << 0.0 << 5 << QList<int>{0, 5};
        // Twenty rows need 100 mm, more than the 80 of an empty page, so moving would not help:
        // four rows go under the title and sixteen on the next page. Forty rows continue in the
        // same way, 4 + 16 + 16 + 4.
        QTest::newRow("taller than a page") << 60.0 << false << 0.0 << 20 << QList<int>{4, 16};
        QTest::newRow("taller than two pages") << 60.0 << false << 0.0 << 40 << QList<int>{4, 16, 16, 4};
        // The summary already starts a page of its own, and its sub-report 3 mm down. The 77 mm
        // left hold fifteen rows, and the other five follow; moving the block once more would
        // leave a page with nothing on it.
        QTest::newRow("under a summary on a new page") << 10.0 << true << 3.0 << 20 << QList<int>{0, 15, 5};
    }

    void keepTogetherOnlyWhenItFitsAPage()
    {
        QFETCH(double, titleHeight);
        QFETCH(bool, summaryNewPage);
        QFETCH(double, subTop);
        QFETCH(int, rows);
        QFETCH(QList<int>, rowsPerPage);
        BandedReport rep;
        Section& main = rep.layout().report();
        smallPage(main);
        Table t(rep.layout(), QStringLiteral("P"), {QStringLiteral("N")}, fixtures::countingRows(rows));
        main.title().height = titleHeight;
        auto child = std::make_unique<Section>(QStringLiteral("block"));
        child->pipeline = t.pipeline;
        child->detail().height = 5;
        child->detail().addDataText(QStringLiteral("txtN"), QRectF(0, 0, 20, 5), t.pipeline, QStringLiteral("N"), kFont);
        main.summary().newPage = summaryNewPage;
        main.summary().height = subTop + 5;
        main.summary().addSubReport(QStringLiteral("sub"), QRectF(0, subTop, 100, 5), std::move(child)).keepTogether = true;
        QList<int> published;
        connect(&rep, &Report::documentStarted, this, [&](Document* doc) {
            connect(doc, &Document::pageAdded, this, [&](int index) { published << index; });
        });

        auto doc = rep.generate();
        QList<int> counts;
        QStringList printed;
        for (int i = 0; i < doc->pageCount(); ++i) {
            // The counts show how the rows were divided, and the joined list shows that no row was
            // lost, repeated or put out of order when a block was moved.
            counts << texts(*doc, i, "txtN").size();
            printed << texts(*doc, i, "txtN");
        }
        QCOMPARE(counts, rowsPerPage);
        // Every row once, in order, and every page published once.
        QCOMPARE(printed.size(), rows);
        for (int i = 0; i < rows; ++i)
            QCOMPARE(printed[i], QString::number(i + 1));
        // More announcements than pages would mean that a page was published and then taken back
        // or announced twice.
        QCOMPARE(published.size(), doc->pageCount());
    }

    // A grid over several pages: its titles head each page, and its total
    // row never stands alone at the top of one.
    void gridTitlesRepeatAndTotalKeepsLastRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("legend");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // The repeated title takes 5 of the 80 mm, leaving room for fifteen lines of 5 mm.
        // Fourteen rows and the total fill them exactly.
        QTest::newRow("total fits under the rows") << 14 << false << QList<int>{14};
        // Fifteen rows leave no line for the total. It goes to the next page and takes row 15 with
        // it, so the first page ends after fourteen rows with one line empty.
        QTest::newRow("total takes the last row along") << 15 << false << QList<int>{14, 1};
        QTest::newRow("on the third page") << 30 << false << QList<int>{15, 14, 1};
        QTest::newRow("total with a legend") << 15 << true << QList<int>{14, 1};
        // The band is declared 30 mm high, but what is printed in it are the 5 mm of the total and
        // the 5 mm legend row. Under thirteen rows, 65 mm, just these 10 mm are left, and that is
        // enough: the empty rest of the band does not force a new page.
        QTest::newRow("total with a legend, fits") << 13 << true << QList<int>{13};
    }

    void gridTitlesRepeatAndTotalKeepsLastRow()
    {
        QFETCH(int, rows);
        QFETCH(bool, legend);
        QFETCH(QList<int>, rowsPerPage);
        BandedReport rep;
        Section& main = rep.layout().report();
        smallPage(main);
        Table t(rep.layout(), QStringLiteral("P"), {QStringLiteral("N")}, fixtures::countingRows(rows));
        Table codes(rep.layout(), QStringLiteral("L"), {QStringLiteral("C")}, {{QStringLiteral("A")}});
        auto grid = std::make_unique<Section>(QStringLiteral("grid"));
        grid->pipeline = t.pipeline;
        grid->page.margins = QMarginsF();
        grid->title().height = 5;
        // Makes the title behave like a page header of the grid: it is printed again on each page
        // the rows go on to, and takes its 5 mm there too.
        grid->title().repeatOnNewPage = true;
        grid->title().addLabel(QStringLiteral("lblTitulo"), QRectF(0, 0, 40, 5), QStringLiteral("Câmara"), kFont);
        grid->detail().height = 5;
        grid->detail().addDataText(QStringLiteral("txtN"), QRectF(0, 0, 20, 5), t.pipeline, QStringLiteral("N"), kFont);
        Band& total = grid->summary();
        total.height = 5;
        // Binds the total to the row before it. When the total does not fit, that row is moved
        // along with it.
        total.keepWithPrevious = true;
        // The total's cells in a region, as an option shows or hides them.
        total.addRegion(QStringLiteral("regTotal"), QRectF(0, 0, 40, 5))
            .addLabel(QStringLiteral("lblTotal"), QRectF(0, 0, 40, 5), QStringLiteral("Total"), kFont);
        if (legend) {
            auto legendSection = std::make_unique<Section>(QStringLiteral("legenda"));
            legendSection->pipeline = codes.pipeline;
            legendSection->page.margins = QMarginsF();
            legendSection->detail().height = 5;
            legendSection->detail().addDataText(QStringLiteral("txtC"), QRectF(0, 0, 20, 5), codes.pipeline,
                                                QStringLiteral("C"), kFont);
            // Room under the legend, as for a signature block.
            total.height = 30;
            total.addSubReport(QStringLiteral("subLegenda"), QRectF(0, 5, 40, 5), std::move(legendSection));
        }
        main.summary().height = 5;
        main.summary().addSubReport(QStringLiteral("sub"), QRectF(0, 0, 100, 5), std::move(grid));

        auto doc = rep.generate();
        QCOMPARE(doc->pageCount(), rowsPerPage.size());
        QList<int> counts;
        for (int i = 0; i < doc->pageCount(); ++i) {
            counts << texts(*doc, i, "txtN").size();
            // The titles head every page, and the first row follows them.
            const auto titles = findPrimitives(doc->page(i), "lblTitulo");
            QCOMPARE(titles.size(), size_t(1));
            QCOMPARE_MM(titles[0]->rect.top(), 10.0);
            // front() relies on a row being on each page, which keeping the total with its row
            // ensures for the last one.
            QCOMPARE_MM(findPrimitives(doc->page(i), "txtN").front()->rect.top(), 15.0);
        }
        QCOMPARE(counts, rowsPerPage);
        // The total follows the last row, on its page, right under it.
        const int last = doc->pageCount() - 1;
        const auto totals = all(*doc, "lblTotal");
        QCOMPARE(totals.size(), size_t(1));
        QCOMPARE(findPrimitives(doc->page(last), "lblTotal").size(), size_t(1));
        const Primitive* lastRow = findPrimitives(doc->page(last), "txtN").back();
        QCOMPARE(lastRow->text, QString::number(rows));
        // No gap and no overlap, also when row and total were moved together to a new page.
        QCOMPARE_MM(totals[0]->rect.top(), lastRow->rect.bottom());
        if (legend)
            QCOMPARE(texts(*doc, last, "txtC"), QStringList{"A"});
    }

    // An error thrown in an event reaches the caller of generate() unchanged. The unfinished
    // document remains available with the message, and the report can be run again.
    void throwingEventEndsGenerationAndNextWorks()
    {
        TableReport r({QStringLiteral("N")}, {{1}, {2}, {3}});
        auto& [rep, t, main] = r;
        main.detail().height = 4;
        main.detail().addDataText(QStringLiteral("txtN"), QRectF(0, 0, 20, 4), t.pipeline, QStringLiteral("N"), kFont);
        bool fail = true;
        Pipeline* p = t.pipeline;
        main.detail().beforePrint = [&fail, p] {
            // Rows count from 0, so the second of three fails, after one row has already been laid
            // out.
            if (fail && p->currentRow() == 1)
                throw std::runtime_error("ORA-00942: table or view does not exist");
        };
        QString failedWith;
        try {
            rep.generate();
            QFAIL("the event's error must pass on");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("ORA-00942: table or view does not exist"));
        }
        // The exception kept generate() from returning a document, so the partial one is fetched
        // from the report, where it is marked incomplete and carries the error's text.
        QVERIFY(rep.document());
        QVERIFY(!rep.document()->isComplete());
        QCOMPARE(rep.document()->error(), QStringLiteral("ORA-00942: table or view does not exist"));

        fail = false;
        // The same report object, with nothing reset by hand. All three rows come out, so the
        // aborted run has left no rows or position behind.
        auto doc = rep.generate();
        QVERIFY(doc->isComplete());
        QCOMPARE(texts(*doc, 0, "txtN"), (QStringList{"1", "2", "3"}));
    }

    void blankWhenZero()
    {
        TableReport r({QStringLiteral("TOTAL_CAMARA")}, {{0}, {12}});
        auto& [rep, t, main] = r;
        main.detail().height = 4;
        main.detail().addDataText(QStringLiteral("txtTotal"), QRectF(0, 0, 20, 4), t.pipeline, QStringLiteral("TOTAL_CAMARA"), kFont)
            .blankWhenZero = true;
        auto doc = rep.generate();
        // The row with the zero gives no primitive at all, not one with an empty text; otherwise
        // the list would have two entries.
        QCOMPARE(texts(*doc, 0, "txtTotal"), QStringList{"12"});
    }

    // ---- bad input ------------------------------------------------------

    void bandTallerThanPageSplitsOrClips()
    {
        // A repeating alphabet instead of one letter, so that a piece lost, doubled or out of
        // order changes the joined text, not just its length.
        QString memo;
        for (int i = 0; i < 10000; ++i)
            memo += QChar(u'a' + i % 26);
        TableReport r({QStringLiteral("TXT"), QStringLiteral("N")},
                {{memo, 1}, {QStringLiteral("y"), 2}});
        auto& [rep, t, main] = r;
        smallPage(main);
        main.detail().height = 5;
        main.detail().canGrow = true;
        main.detail().addMemo(QStringLiteral("memo"), QRectF(0, 0, 40, 5), t.pipeline, QStringLiteral("TXT"), kFont);
        main.detail().addLabel(QStringLiteral("side"), QRectF(50, 0, 20, 5), QStringLiteral("lado"), kFont);
        main.title().height = 300;   // a fixed band taller than the page is cut at its bottom
        main.title().addShape(QStringLiteral("tall"), QRectF(0, 0, 10, 300));

        auto doc = rep.generate();
        QVERIFY(doc->isComplete());
        const Primitive* tall = findPrimitives(doc->page(0), "tall")[0];
        // The shape is 300 mm high in a band of the same height, but ends at the bottom of the
        // content area, 100 - 10.
        QCOMPARE_MM(tall->rect.bottom(), 90.0);
        // The memo goes on page after page, nothing lost, nothing outside the content area.
        QString joined;
        int pagesWithMemo = 0;
        // Starts at the second page, since the title fills the whole first one.
        for (int p = 1; p < doc->pageCount(); ++p) {
            for (const Primitive* m : findPrimitives(doc->page(p), "memo")) {
                // This is the memo of the second row, printed under the last piece of the first.
                // It does not start at the top of a page and does not belong to the joined text.
                if (m->text == QLatin1String("y"))
                    continue;
                joined += m->text;
                ++pagesWithMemo;
                QCOMPARE_MM(m->rect.top(), 10.0);
                QVERIFY(m->rect.bottom() <= 90.0 + 1e-9);
            }
        }
        QCOMPARE(joined, memo);
        QVERIFY(pagesWithMemo > 5);
        QCOMPARE(texts(*doc, 1, "side"), QStringList{"lado"});    // the rest of the band prints once
        // One for each of the two rows. Repeating the label beside each piece of the memo would
        // give many more.
        QCOMPARE(all(*doc, "side").size(), size_t(2));
        // The next row follows the memo's last piece.
        const int last = doc->pageCount() - 1;
        const auto lastMemos = findPrimitives(doc->page(last), "memo");
        QCOMPARE(lastMemos.back()->text, QStringLiteral("y"));
    }

    // With no rows there is still one page with its page header, while neither the detail nor the
    // column header of the empty sub-report is printed.
    void emptyPipelines()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        Table none(rep.layout(), QStringLiteral("P"), {QStringLiteral("N")}, {});
        main.pipeline = none.pipeline;
        main.pageHeader().height = 5;
        main.pageHeader().addLabel(QStringLiteral("lblTitle"), QRectF(0, 0, 40, 5), QStringLiteral("R08"), kFont);
        main.detail().height = 4;
        main.detail().addDataText(QStringLiteral("txtN"), QRectF(0, 0, 20, 4), none.pipeline, QStringLiteral("N"), kFont);
        auto child = std::make_unique<Section>(QStringLiteral("grid"));
        child->pipeline = none.pipeline;
        child->columnHeader().height = 4;
        child->columnHeader().addLabel(QStringLiteral("lblHeader"), QRectF(0, 0, 40, 4), QStringLiteral("Lote"), kFont);
        main.summary().height = 4;
        main.summary().addSubReport(QStringLiteral("sub"), QRectF(0, 0, 100, 4), std::move(child));
        auto doc = rep.generate();
        QCOMPARE(doc->pageCount(), 1);
        QCOMPARE(texts(*doc, 0, "lblTitle"), QStringList{"R08"});
        QVERIFY(findPrimitives(doc->page(0), "txtN").empty());
        QVERIFY(findPrimitives(doc->page(0), "lblHeader").empty());
    }

    // An image that cannot be read is left out without stopping the report. A valid one is drawn
    // either stretched to its box or in its own proportions in the middle of it.
    void imageThatDoesNotDecode()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        main.pageHeader().height = 20;
        Element& logo = main.pageHeader().addImage(QStringLiteral("ppImage2"), QRectF(0, 0, 40.7, 15.3));
        // For bytes it cannot decode, QImage::fromData gives a null image, which the element must
        // accept and then not draw.
        logo.setImage(QImage::fromData(QByteArray("not a picture")));
        auto doc = rep.generate();
        QVERIFY(findPrimitives(doc->page(0), "ppImage2").empty());

        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        logo.setImage(picture);
        doc = rep.generate();
        const auto images = findPrimitives(doc->page(0), "ppImage2");
        QCOMPARE(images.size(), size_t(1));
        QCOMPARE_MM(images[0]->rect, QRectF(6.35, 6.35, 40.7, 15.3));   // stretched to the box
        // A picture of 20 by 10 is twice as wide as high. In a box of 40.7 by 15.3 the height is
        // the limit, so the width becomes 30.6 and the 10.1 mm left over are split evenly between
        // the two sides.
        logo.stretchImage = false;
        doc = rep.generate();
        const QRectF kept = findPrimitives(doc->page(0), "ppImage2")[0]->rect;
        QCOMPARE_MM(kept.height(), 15.3);
        QCOMPARE_MM(kept.width(), 30.6);
        QCOMPARE_MM(kept.center(), QRectF(6.35, 6.35, 40.7, 15.3).center());
    }

    // Events and options reach elements and bands by name, so a lookup must return the object in
    // the layout itself, and a misspelt name must be noticed.
    void lookupByName()
    {
        BandedReport rep;
        Section& main = rep.layout().report();
        main.pageFooter().height = 5;
        main.pageFooter().addLabel(QStringLiteral("ppLabel40"), QRectF(0, 0, 20, 5), QStringLiteral("Emissão:"), kFont);
        // The name is given after the band was created and filled, and the lookup has to find it
        // all the same.
        main.pageFooter().name = QStringLiteral("ppFooterBand2");
        QCOMPARE(rep.element(QStringLiteral("ppLabel40")).text, QStringLiteral("Emissão:"));
        // Compares addresses: a copy with the same content would not do, since changes made
        // through the lookup have to reach the layout.
        QCOMPARE(&rep.band(QStringLiteral("ppFooterBand2")), &main.pageFooter());
        // The lookup returns a reference and has no null to give back, so an unknown name ends in
        // an exception.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, rep.element(QStringLiteral("ppNothing")));
    }
};

// Supplies main() with the application object that fonts and text measuring need. The moc output
// is included after it because the class with Q_OBJECT is declared in a source file, not in a
// header.
QTEST_MAIN(TstGenerator)
#include "tst_generator.moc"
