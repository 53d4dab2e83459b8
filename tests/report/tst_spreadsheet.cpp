// Sheets a layout declares, filled while the report prints, and the .xlsx
// workbook written from them, read back from its XML.

#include "BandedReport.h"
#include "DocumentWriter.h"
#include "ExportTargets.h"
#include "Fixtures.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace report;
using fixtures::kFont;
using fixtures::Rows;
using fixtures::Table;

namespace {

// The chamber report with a carcass row per detail (lot, sequence, status
// in an option's region) and a count in the summary; the detail writes the
// "Report" sheet, the summary a total row into "Resumo".
struct SheetReport : fixtures::ChamberReport {
    Element* statusRegion = nullptr;

    explicit SheetReport(Rows rows)
        : fixtures::ChamberReport(std::move(rows), {QStringLiteral("CAMARA"), QStringLiteral("FECHAMENTO"), QStringLiteral("LOTE"),
                                                    QStringLiteral("SEQ"), QStringLiteral("STATUS")})
    {
        rep.recordSheets = true;
        Pipeline* p = table.pipeline;
        Band& detail = main.detail();
        detail.height = 4;
        rep.layout().element(QStringLiteral("txtSeq")).rect.setHeight(4);
        statusRegion = &detail.addRegion(QStringLiteral("ppRegionDadosConformePara"), QRectF(30, 0, 60, 4));
        statusRegion->addDataText(QStringLiteral("txtStatus"), QRectF(30, 0, 60, 4), p, QStringLiteral("STATUS"), kFont);
        detail.addSheetRow(QStringLiteral("Report"))
            .field(QStringLiteral("Câmara"), p, QStringLiteral("CAMARA"))
            .field(QStringLiteral("Data Fechamento"), p, QStringLiteral("FECHAMENTO"), CellType::Date)
            .field(QStringLiteral("Lote"), p, QStringLiteral("LOTE"), CellType::Number)
            .field(QStringLiteral("Seq."), p, QStringLiteral("SEQ"))
            .field(QStringLiteral("Conforme Para"), p, QStringLiteral("STATUS"), CellType::Text)
            .shownWith(*statusRegion);
        Band& summary = main.summary();
        Element& count = summary.addCalc(QStringLiteral("ppDBCalc4"), QRectF(45, 0, 30, 5), CalcKind::Count, p,
                                         QStringLiteral("SEQ"), kFont);
        summary.addSheetRow(QStringLiteral("Resumo"))
            .constant(QStringLiteral("Câmara"), QStringLiteral("Total"))
            .element(QStringLiteral("Total"), count);
    }
};

Rows carcasses(const QStringList& chambers, int perChamber, const QString& status = QStringLiteral("UE, CHINA"))
{
    Rows rows;
    int seq = 0;
    for (const QString& c : chambers)
        for (int i = 0; i < perChamber; ++i)
            rows.push_back({c, QStringLiteral("14/12/2026"), 100 + i % 3, ++seq, status});
    return rows;
}

// One part of an .xlsx file (a zip of XML).
QString part(const QString& file, const QString& name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
    if (!unzip.waitForFinished(20000) || unzip.exitCode() != 0)
        return QStringLiteral("<unzip failed: %1>").arg(QString::fromLocal8Bit(unzip.readAllStandardError()));
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The cells of a worksheet as text, row by row: shared strings resolved,
// numbers as written, "n:" marking a number cell.
QList<QStringList> cells(const QString& file, int sheet)
{
    QStringList shared;
    QXmlStreamReader ss(part(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == u"t")
            shared << ss.readElementText();
    QList<QStringList> rows;
    QXmlStreamReader xml(part(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            rows.append(QStringList());
        } else if (xml.name() == u"c") {
            type = xml.attributes().value(QStringLiteral("t")).toString();
            // Columns by letter: fill the gaps of empty cells.
            const QString ref = xml.attributes().value(QStringLiteral("r")).toString();
            const int column = ref.at(0).unicode() - 'A';
            while (rows.last().size() < column)
                rows.last() << QString();
        } else if (xml.name() == u"v") {
            const QString v = xml.readElementText();
            rows.last() << (type == u"s" ? shared.value(v.toInt()) : QStringLiteral("n:") + v);
        }
    }
    return rows;
}

} // namespace

class TstSpreadsheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("pt_BR"))); }

    // The document's sheets: one row per printed detail, columns of a hidden
    // option left out, the summary's total as a number.
    void sheetsFilledWhilePrinting_data()
    {
        QTest::addColumn<bool>("statusShown");
        QTest::newRow("Conforme Para on") << true;
        QTest::newRow("Conforme Para off") << false;
    }
    void sheetsFilledWhilePrinting()
    {
        QFETCH(bool, statusShown);
        SheetReport r(carcasses({QStringLiteral("CÂMARA 01"), QStringLiteral("CÂMARA 02")}, 40));
        r.statusRegion->visible = statusShown;
        auto doc = r.rep.generate();
        QCOMPARE(doc->pageCount(), 3);
        const auto& sheets = doc->sheets();
        QCOMPARE(sheets.size(), size_t(2));
        QCOMPARE(sheets[0].name, "Report");
        QStringList columns{"Câmara", "Data Fechamento", "Lote", "Seq."};
        if (statusShown)
            columns << "Conforme Para";
        QCOMPARE(sheets[0].columns, columns);
        QCOMPARE(sheets[0].rows.size(), size_t(80));
        const auto& last = sheets[0].rows.back();
        QCOMPARE(last[0], QVariant(QStringLiteral("CÂMARA 02")));
        QCOMPARE(last[1], QVariant(QDate(2026, 12, 14)));
        QCOMPARE(last[2].typeId(), int(QMetaType::Double));
        QCOMPARE(last[3], QVariant(80.0));
        QCOMPARE(sheets[1].name, "Resumo");
        QCOMPARE(sheets[1].columns, QStringList({"Câmara", "Total"}));
        QCOMPARE(sheets[1].rows.size(), size_t(1));
        QCOMPARE(sheets[1].rows[0][1], QVariant(80.0));

        // Each generation starts its sheets anew; only when asked.
        QCOMPARE(r.rep.generate()->sheets()[0].rows.size(), size_t(80));
        r.rep.recordSheets = false;
        QVERIFY(r.rep.generate()->sheets().empty());
    }

    // A block moved to a new page records its rows once.
    void keptTogetherBlockRecordsOnce()
    {
        BandedReport rep;
        rep.recordSheets = true;
        Section& main = rep.layout().report();
        main.page.paper = QSizeF(200, 100);
        main.page.margins = QMarginsF(10, 10, 10, 10);
        main.title().height = 50;
        Table t(rep.layout(), QStringLiteral("P"), {QStringLiteral("N")}, Rows{{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}});
        auto child = std::make_unique<Section>(QStringLiteral("child"));
        child->pipeline = t.pipeline;
        child->page.margins = QMarginsF();
        child->detail().height = 5;
        child->detail().addDataText(QStringLiteral("txtN"), QRectF(0, 0, 20, 5), t.pipeline, QStringLiteral("N"), kFont);
        child->detail().addSheetRow(QStringLiteral("Resumo")).field(QStringLiteral("N"), t.pipeline, QStringLiteral("N"));
        main.summary().height = 5;
        main.summary().addSubReport(QStringLiteral("sub"), QRectF(0, 0, 180, 5), std::move(child)).keepTogether = true;
        auto doc = rep.generate();
        QCOMPARE(doc->pageCount(), 2);     // 40 mm of rows do not fit under the 50 mm title
        QCOMPARE(doc->sheets()[0].rows.size(), size_t(8));
    }

    // The workbook read back: sheet names, a bold frozen header with an
    // autofilter, numbers stored as numbers, one row per printed carcass,
    // a long text whole, and the document properties.
    void workbookReadBack()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip not installed");
        const QString longStatus = QString(QStringLiteral("UE, CHINA, HILTON, EUA, ")).repeated(5).left(100);
        SheetReport r(carcasses({QStringLiteral("CÂMARA 01"), QStringLiteral("CÂMARA 02"), QStringLiteral("CÂMARA 03")},
                                25, longStatus));
        auto doc = r.rep.generate();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("mapa.xlsx"));
        writeXlsx(*doc, file, r.rep.workbook);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mapa.xlsx"});

        const QString workbook = part(file, QStringLiteral("xl/workbook.xml"));
        QVERIFY2(workbook.contains(QStringLiteral("<sheet name=\"Report\" sheetId=\"1\"")), qPrintable(workbook));
        QVERIFY(workbook.contains(QStringLiteral("<sheet name=\"Resumo\" sheetId=\"2\"")));

        const QList<QStringList> report = cells(file, 1);
        QCOMPARE(report.size(), 1 + 75);
        QCOMPARE(report[0], QStringList({"Câmara", "Data Fechamento", "Lote", "Seq.", "Conforme Para"}));
        QCOMPARE(report[75], QStringList({"CÂMARA 03", "n:46370", "n:100", "n:75", longStatus}));
        const QString sheet1 = part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(sheet1.contains(QStringLiteral("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>")),
                 qPrintable(sheet1.left(1500)));
        QVERIFY(sheet1.contains(QStringLiteral("<autoFilter ref=\"A1:E76\"/>")));
        // The header cells take the bold style.
        const QRegularExpression headerStyle(QStringLiteral("<c r=\"A1\" s=\"(\\d+)\""));
        const int style = headerStyle.match(sheet1).captured(1).toInt();
        QVERIFY(style > 0);
        const QString styles = part(file, QStringLiteral("xl/styles.xml"));
        QVERIFY2(styles.contains(QStringLiteral("<b/>")), qPrintable(styles));

        QCOMPARE(cells(file, 2), (QList<QStringList>{{"Câmara", "Total"}, {"Total", "n:75"}}));

        const QString core = part(file, QStringLiteral("docProps/core.xml"));
        QVERIFY2(core.contains(QStringLiteral("<dc:title>Report</dc:title>")), qPrintable(core));
        QVERIFY(core.contains(QStringLiteral("<dc:subject>Report</dc:subject>")));
        QVERIFY(core.contains(QStringLiteral("<dc:creator>R08</dc:creator>")));
        const QString app = part(file, QStringLiteral("docProps/app.xml"));
        QVERIFY2(app.contains(QStringLiteral("<Application>R08</Application>")), qPrintable(app));
    }

    // The "XLSX" device: one generation recording the sheets, written to the
    // file named; the report records none afterwards.
    void xlsxDevice()
    {
        SheetReport r(carcasses({QStringLiteral("CÂMARA 01"), QStringLiteral("CÂMARA 02")}, 5));
        r.rep.recordSheets = false;
        QTemporaryDir dir;
        r.rep.setDeviceType(QStringLiteral("XLSX"));
        r.rep.textFileName = dir.filePath(QStringLiteral("mapa.xlsx"));
        r.rep.print();
        QVERIFY(QFile::exists(r.rep.textFileName));
        QCOMPARE(r.rep.document()->sheets()[0].rows.size(), size_t(10));
        QVERIFY(!r.rep.recordSheets);
        r.rep.textFileName.clear();
        QVERIFY_THROWS_EXCEPTION(ReportError, r.rep.print());
    }

    // A chamber without carcass rows adds no row; the workbook still has
    // its header.
    void emptyGridAndOneSummaryRow()
    {
        SheetReport r(Rows{});
        auto doc = r.rep.generate();
        QCOMPARE(doc->sheets().size(), size_t(2));
        QVERIFY(doc->sheets()[0].rows.empty());
        QCOMPARE(doc->sheets()[1].rows.size(), size_t(1));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vazio.xlsx"));
        writeXlsx(*doc, file, r.rep.workbook);
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip not installed");
        QCOMPARE(cells(file, 1).size(), 1);
    }

    // A file that cannot be written: a clear message, nothing left behind,
    // and a file already there stays as it was.
    void unwritableTargets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder that does not exist") << "nao/existe/mapa.xlsx" << "não existe";
        QTest::newRow("a folder's name") << "pasta" << "pasta";
    }
    void unwritableTargets()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        SheetReport r(carcasses({QStringLiteral("CÂMARA 01")}, 3));
        auto doc = r.rep.generate();
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
        const QString file = dir.filePath(name);
        try {
            writeXlsx(*doc, file, r.rep.workbook);
            QFAIL("written");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(file) && e.message().contains(reason), qPrintable(e.message()));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"pasta"});
    }

    // A workbook goes only to a regular file; anything else is refused.
    void exportTargets_data() { exporttargets::addCases(); }
    void exportTargets()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        SheetReport r(carcasses({QStringLiteral("CÂMARA 01")}, 3));
        auto doc = r.rep.generate();
        exporttargets::check(kind, refusal, QByteArray("PK"), [&](const QString& path) { writeXlsx(*doc, path, r.rep.workbook); });
    }
};

QTEST_MAIN(TstSpreadsheet)
#include "tst_spreadsheet.moc"
