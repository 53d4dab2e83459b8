/*
 * Builds a cold-room mapping report whose page layout is fixed in code and whose rows are computed
 * in memory, so no database is read. makeSyntheticR08 computes the data first, then creates the
 * pipelines and the bands that refer to them, with nested sections for the lot list, carcass grid,
 * summary table and legends. Only the chamber pipeline has rows at build time. The others are
 * filled by beforePrint hooks while the report is generated: lots and carcasses at each chamber
 * header, summary and legends at the summary band. The hooks share one Data object, which must
 * outlive the building function.
 */
#include "SyntheticReport.h"

#include <QDate>
#include <QPainter>

using namespace report;

namespace bench {

namespace {

// Every text in the report gets its font here, so a change of family or size alters where memos
// wrap and can change the page count.
FontSpec arial(double size, bool bold = false)
{
    return FontSpec{QStringLiteral("Arial"), size, bold};
}

using Rows = std::vector<std::vector<QVariant>>;

// Rows for the whole run, indexed by chamber from 0. The chambers, lots and carcasses vectors grow
// together, one entry per chamber, so the same index fits all three.
struct Data {
    Rows chambers;
    std::vector<Rows> lots;         // per chamber
    std::vector<Rows> carcasses;    // per chamber
};

// Computes all rows from loop counters alone, so equal options give equal data and runs can be
// compared. Values stand in the column order of the field lists in makeSyntheticR08; a column
// added or moved here must be added or moved there too.
std::shared_ptr<Data> makeData(const SyntheticOptions& o)
{
    auto d = std::make_shared<Data>();
    const QStringList status{QStringLiteral("UE, CHINA, HILTON"), QStringLiteral("MERCADO INTERNO"),
                             QStringLiteral("UE, EUA, CHILE, RÚSSIA"), QStringLiteral("CHINA")};
    // Destination codes, as the legend explains them.
    const QStringList classes{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Integer division drops the remainder: 6000 rows over 24 chambers give 250 each, and 6001
    // rows give 250 as well. The outer max keeps at least one row per chamber when there are fewer
    // rows than chambers; the inner one keeps the divisor above zero.
    const int perChamber = std::max(1, o.carcassRows / std::max(1, o.chambers));
    // Runs on across chambers instead of restarting, so sequence numbers keep rising through the
    // report.
    int seq = 1;
    for (int c = 0; c < o.chambers; ++c) {
        // The number in the first column starts at 1 and the chamber hook subtracts 1 to index
        // Data. The name is padded to two digits, so c = 0 gives "CÂMARA 01 - RESFRIAMENTO". Every
        // third chamber, from the first on, is "SEM MATURAÇÃO".
        d->chambers.push_back({c + 1, QStringLiteral("CÂMARA %1 - RESFRIAMENTO").arg(c + 1, 2, 10, QLatin1Char('0')),
                               c % 3 ? QStringLiteral("MATURAÇÃO") : QStringLiteral("SEM MATURAÇÃO"),
                               QDate(2026, 12, 14), QStringLiteral("OPERADOR"), QStringLiteral("LINHA 1 - BOVINOS"),
                               QDate(2026, 12, 14), QStringLiteral("SIF 1234"), QStringLiteral("<Todas>")});
        Rows lots, rows;
        // 250 rows and 10 lots give 25 rows per lot. With fewer rows than lots the size stays at
        // 1, so the chamber gets one lot per row. A remainder opens further lots: 12 rows at 5
        // lots make a size of 2 and six lots.
        const int lotSize = std::max(1, perChamber / o.lotsPerChamber);
        for (int i = 0; i < perChamber; ++i) {
            // With 10 lots per chamber, chamber index 0 starts at lot 100 and index 1 at 110; at
            // 25 rows per lot, row 60 of index 1 falls in lot 110 + 2 = 112.
            const int lot = 100 + c * o.lotsPerChamber + i / lotSize;
            // Lot numbers never fall within a chamber, so comparing with the last entry is enough
            // to list each lot once. The same ordering keeps the rows of a lot adjacent for the
            // group on SEQ_LOTE.
            if (lots.empty() || lots.back()[0].toInt() != lot)
                lots.push_back({lot});
            // The moduli mix the cases: in 250 rows, anomalies appear on 15 (0, 17, ... 238) and
            // the flag in the GRAXARIA column on 11 (0, 23, ... 230). The last value repeats the
            // chamber's row count on every row, where the chamber header picks it up.
            rows.push_back({lot, seq, i % 2 ? QStringLiteral("B") : QStringLiteral("A"), classes[i % 3],
                            QStringLiteral("%1").arg(105000000000000LL + seq * 7), i % 17 == 0 ? QStringLiteral("3, 12") : QString(),
                            status[i % 4], i % 23 == 0 ? 1 : 0, perChamber});
            // Rows come in pairs, A then B, under one sequence number: rows 0 and 1 have 1, rows 2
            // and 3 have 2.
            if (i % 2)
                ++seq;
        }
        d->lots.push_back(std::move(lots));
        d->carcasses.push_back(std::move(rows));
    }
    return d;
}

// A cell of the grids: outlined text box.
Element& cell(ElementContainer& band, const QString& name, double x, double w, double h, Pipeline* p,
              const QString& field, int align, const FontSpec& font)
{
    // Takes the field by name from the given pipeline and always starts at the top of the band; x
    // is the caller's running column edge.
    Element& e = band.addDataText(name, QRectF(x, 0, w, h), p, field, font);
    e.pen = Qt::black;
    e.penWidth = 0.1;
    e.alignment = align | Qt::AlignVCenter;
    // Lets the outline follow the band when the row grows, so neighbouring cells keep the same
    // height.
    e.stretchWithParent = true;
    return e;
}

// Takes any container, so the same outlined heading can go straight into a band or into a region
// within one. Unlike cell() it shows fixed text and does not stretch.
Element& headerCell(ElementContainer& band, const QString& name, double x, double w, double h, const QString& text,
                    const FontSpec& font)
{
    Element& e = band.addLabel(name, QRectF(x, 0, w, h), text, font);
    e.pen = Qt::black;
    e.penWidth = 0.1;
    e.alignment = Qt::AlignCenter;
    return e;
}

// The small list inside the chamber header. Its pipeline is empty at build time and gets the lots
// of one chamber just before that header prints.
std::unique_ptr<Section> lotList(Pipeline* lots)
{
    auto s = std::make_unique<Section>(QStringLiteral("ppChildReport1"));
    s->pipeline = lots;
    // The paper is only as wide as the list: 174.89 less two margins of 3.81 leaves 167.27, which
    // holds 20 columns of 8.36 (167.2). Change width, margins and column count together.
    s->page.paper = QSizeF(174.89, 297);
    s->page.margins = QMarginsF(3.81, 0, 3.81, 0);
    s->columns = 20;
    s->columnWidth = 8.36;
    // Fills line by line, so lots 100 to 109 stand side by side and take half of the first line.
    s->fill = ColumnFill::AcrossThenDown;
    s->detail().height = 3.4;
    Element& lot = s->detail().addDataText(QStringLiteral("ppDBText1"), QRectF(0, 0, 8, 3.4), lots, QStringLiteral("LOTE"), arial(7));
    lot.alignment = Qt::AlignRight | Qt::AlignVCenter;
    lot.blankWhenZero = true;
    return s;
}

// Builds the two-column carcass table with its spreadsheet row, the per-row colouring and the
// count per lot. It reads the main section's pipeline from rep, so that must be set before this is
// called.
std::unique_ptr<Section> carcassGrid(Pipeline* p, BandedReport* rep)
{
    auto s = std::make_unique<Section>(QStringLiteral("ppChildReport4"));
    s->pipeline = p;
    s->page.margins = QMarginsF(0, 6.35, 6.35, 6.35);
    s->columns = 2;
    s->columnWidth = 145.325;
    // The second column starts one column width along. The seven cell widths add up to 139.9,
    // which leaves a gap of about 5.4 between the columns.
    s->columnPositions = {0, 145.325};
    const FontSpec f7 = arial(7);
    const double widths[] = {6.1, 8.2, 8.2, 14.6, 25.7, 19.8, 57.3};
    // Headings hold accented letters and are read as UTF-8; the field names below are plain ASCII.
    // The four arrays are parallel, with one entry per grid column.
    const char* heads[] = {"Lote", "Seq.", "Banda", "Habilitação", "SISBOV", "Motivo Des-\nclassificação", "Conforme Para"};
    const char* fields[] = {"SEQ_LOTE", "SEQUENCIA_ABATE", "BANDA", "CLASSIFICACAO", "NUMERO_DIA", "ANOMALIAS", "STATUS"};
    const int aligns[] = {Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft, Qt::AlignHCenter,
                          Qt::AlignHCenter, Qt::AlignHCenter};
    Band& head = s->columnHeader();
    head.height = 7.4;
    Band& detail = s->detail();
    detail.name = QStringLiteral("ppDetailBand6");
    detail.height = 2.9;
    detail.canGrow = true;
    double x = 0;
    // Set in the last pass of the loop and dereferenced for the spreadsheet row, so the loop has
    // to reach index 6.
    Element* statusBox = nullptr;
    for (int i = 0; i < 7; ++i) {
        const QString n = QString::number(i);
        // The last column is not a plain cell: a separate shape carries the outline and
        // background, and the text is added after it, so the hook below can recolour both for each
        // row.
        if (i == 6) {
            Element& region = head.addRegion(QStringLiteral("ppRegionConformePara"), QRectF(x, 0, widths[i], 7.4));
            headerCell(region, QStringLiteral("lblHead") + n, x, widths[i], 7.4, QString::fromUtf8(heads[i]), f7);
            Element& data = detail.addRegion(QStringLiteral("ppRegionDadosConformePara"), QRectF(x, 0, widths[i], 2.9));
            statusBox = &data;
            // The hook finds this shape and the text "ppDBText4" by name, so a renamed element
            // must be renamed there as well.
            Element& shape = data.addShape(QStringLiteral("ppShape45"), QRectF(x, 0, widths[i], 2.9), Qt::white, Qt::black);
            shape.penWidth = 0.1;
            shape.stretchWithParent = true;
            Element& t = detail.addDataText(QStringLiteral("ppDBText4"), QRectF(x, 0, widths[i], 2.9), p, QStringLiteral("STATUS"), f7);
            t.alignment = Qt::AlignCenter;
        } else {
            headerCell(head, QStringLiteral("lblHead") + n, x, widths[i], 7.4, QString::fromUtf8(heads[i]),
                       i == 4 ? arial(7, true) : f7);
            cell(detail, QStringLiteral("txtCell") + n, x, widths[i], 2.9, p, QString::fromLatin1(fields[i]), aligns[i], f7);
        }
        // Moves to the next column edge: 0, 6.1, 14.3, 22.5 and so on, shared by heading and
        // detail so that they line up.
        x += widths[i];
    }
    // One spreadsheet row per carcass row, with its chamber's heading fields.
    Pipeline* chamber = rep->layout().report().pipeline;
    // Headings are spelled out here because the printed one for the reason column contains a line
    // break. Chamber fields come from the main pipeline and the rest from the grid's own. The
    // SISBOV number is written as text although it is all digits.
    detail.addSheetRow(QStringLiteral("Report"))
        .field(QStringLiteral("Câmara"), chamber, QStringLiteral("CAMARA"))
        .field(QStringLiteral("Data Fechamento"), chamber, QStringLiteral("DATA_FECHAMENTO_CAMARA"), CellType::Date)
        .field(QStringLiteral("Maturação"), chamber, QStringLiteral("DESC_MATURACAO"))
        .field(QStringLiteral("Lote"), p, QStringLiteral("SEQ_LOTE"), CellType::Number)
        .field(QStringLiteral("Seq."), p, QStringLiteral("SEQUENCIA_ABATE"), CellType::Number)
        .field(QStringLiteral("Banda"), p, QStringLiteral("BANDA"))
        .field(QStringLiteral("Habilitação"), p, QStringLiteral("CLASSIFICACAO"))
        .field(QStringLiteral("SISBOV"), p, QStringLiteral("NUMERO_DIA"), CellType::Text)
        .field(QStringLiteral("Motivo Desclassificação"), p, QStringLiteral("ANOMALIAS"), CellType::Text)
        .field(QStringLiteral("Conforme Para"), p, QStringLiteral("STATUS"), CellType::Text)
        .shownWith(*statusBox);
    // Looked up once, so the hook reads by index for each row. This works while the pipeline is
    // still empty because its field names are given when it is added.
    const int graxaria = p->fieldIndex(QStringLiteral("GRAXARIA"));
    // The report pointer is held raw: the hook is stored inside the report itself, and moving the
    // unique_ptr to the caller leaves the object where it is.
    detail.beforePrint = [rep, p, graxaria] {
        const bool rendering = p->value(p->currentRow(), graxaria).toInt() == 1;
        // Both colours are set for every row, not just flagged ones. The elements are reused from
        // row to row, so without the white and black case a flagged row would leave its red
        // behind.
        rep->element(QStringLiteral("ppShape45")).fill = rendering ? QColor(Qt::red) : QColor(Qt::white);
        rep->element(QStringLiteral("ppDBText4")).color = rendering ? QColor(Qt::white) : QColor(Qt::black);
    };
    // Breaks when SEQ_LOTE changes between neighbouring rows, which relies on makeData keeping the
    // rows of a lot together.
    Group& lot = s->addGroup(QStringLiteral("ppGroup1"), QStringLiteral("SEQ_LOTE"));
    lot.footer().height = 3.2;
    Element& region = lot.footer().addRegion(QStringLiteral("ppRegionTotalPorLote"), QRectF(0, 0, 138.4, 3.2));
    region.addShape(QStringLiteral("ppShapeTotal"), QRectF(0, 0, 138.4, 3.2), {}, Qt::black).penWidth = 0.1;
    region.addLabel(QStringLiteral("lblTotal"), QRectF(80, 0, 20, 3.2), QStringLiteral("TOTAL:"), f7);
    Element& count = region.addCalc(QStringLiteral("ppDBCalc1"), QRectF(100, 0, 20, 3.2), CalcKind::Count, p,
                                    QStringLiteral("SEQUENCIA_ABATE"), f7);
    // Starts the count afresh for each lot, so 25 rows per lot print 25 under each and not a
    // running 25, 50, 75.
    count.resetGroup = &lot;
    count.displayFormat = QStringLiteral("#,0;-#,0");
    return s;
}

// Used for both legends, so the pipeline must have a DESCRICAO field. The name also prefixes the
// element names, which keeps the two legends' elements apart.
std::unique_ptr<Section> legend(const QString& name, Pipeline* p, const QString& title)
{
    auto s = std::make_unique<Section>(name);
    s->pipeline = p;
    s->page.margins = QMarginsF();
    s->title().height = 6;
    s->title().addShape(name + QLatin1String("Box"), QRectF(0, 0, 107.2, 6), QColor(Qt::lightGray), Qt::black);
    s->title().addLabel(name + QLatin1String("Title"), QRectF(2, 0, 100, 6), title, arial(9, true));
    s->detail().height = 4;
    s->detail().canGrow = true;
    // The frame is put together from pieces: the title box closes the top, a line on each side
    // stretches with a wrapped memo, and the summary draws the bottom edge. All use the width
    // 107.2.
    s->detail().addLine(name + QLatin1String("L"), QRectF(0, 0, 0, 4), LinePosition::Left).stretchWithParent = true;
    s->detail().addMemo(name + QLatin1String("Text"), QRectF(2, 0, 103, 4), p, QStringLiteral("DESCRICAO"), arial(8));
    s->detail().addLine(name + QLatin1String("R"), QRectF(107.2, 0, 0, 4), LinePosition::Left).stretchWithParent = true;
    s->summary().height = 1;
    s->summary().addLine(name + QLatin1String("B"), QRectF(0, 0, 107.2, 0), LinePosition::Top);
    return s;
}

// Builds the closing table, its totals, both legends and the signature block. All three parameters
// have the same type, so swapped arguments would still compile: summary rows first, then the class
// legend, then the anomaly legend.
std::unique_ptr<Section> summaryGrid(Pipeline* resumo, Pipeline* leg, Pipeline* anom)
{
    auto s = std::make_unique<Section>(QStringLiteral("ppChildReport5"));
    s->pipeline = resumo;
    s->page.margins = QMarginsF();
    const double widths[] = {55.0, 23.0, 69.5, 41.5, 12.2, 35.7, 38.1};
    const char* heads[] = {"Câmara", "Habilitação", "Conforme Para", "Motivo Desclassificação", "Total",
                           "Desclassificadas Abate", "Habilitadas p/ Exportação"};
    const char* fields[] = {"CAMARA", "CLASSIFICACAO_RASTREABILIDADE", "STATUS", "ANOMALIAS", "TOTAL_CAMARA",
                            "DESCLASSIFICADOS", "CLASSIFICADOS"};
    s->title().height = 8.5;
    s->detail().height = 4.5;
    s->detail().canGrow = true;
    double x = 0;
    for (int i = 0; i < 7; ++i) {
        Element& h = headerCell(s->title(), QStringLiteral("lblResumo%1").arg(i), x, widths[i], 8.5,
                                QString::fromUtf8(heads[i]), arial(8, true));
        h.fill = QColor(Qt::lightGray);
        // The status and reason columns are memos, whose text can run over several lines; the band
        // grows with them and the vertical lines stretch to match.
        if (i == 2 || i == 3) {
            s->detail().addMemo(QStringLiteral("memoResumo%1").arg(i), QRectF(x + 0.5, 0.5, widths[i] - 1, 3.5), resumo,
                                QString::fromLatin1(fields[i]), arial(8));
        } else {
            Element& t = s->detail().addDataText(QStringLiteral("txtResumo%1").arg(i), QRectF(x + 0.5, 0, widths[i] - 1, 4.5),
                                                 resumo, QString::fromLatin1(fields[i]), arial(8));
            // The three count columns, index 4 and up, are right-aligned here, typed as numbers in
            // the spreadsheet row and summed in the totals.
            t.alignment = (i >= 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        }
        s->detail().addLine(QStringLiteral("lineResumo%1").arg(i), QRectF(x, 0, 0, 4.5), LinePosition::Left, 0.26)
            .stretchWithParent = true;
        x += widths[i];
    }
    // After the loop x is the full table width, 275, so this line closes the right side and the
    // bottom rule below spans the whole table.
    s->detail().addLine(QStringLiteral("lineResumoEnd"), QRectF(x, 0, 0, 4.5), LinePosition::Left, 0.26).stretchWithParent = true;
    SheetRow& resumoRow = s->detail().addSheetRow(QStringLiteral("Resumo"));
    for (int i = 0; i < 7; ++i)
        resumoRow.field(QString::fromUtf8(heads[i]), resumo, QString::fromLatin1(fields[i]), i >= 4 ? CellType::Number : CellType::Text);
    s->detail().addLine(QStringLiteral("lineResumoBottom"), QRectF(0, 4.5, x, 0), LinePosition::Bottom, 0.1).stretchWithParent = true;

    Band& sum = s->summary();
    sum.name = QStringLiteral("ppSummaryBand5");
    sum.height = 68.5;
    sum.canGrow = true;
    headerCell(sum, QStringLiteral("lblTotalGeral"), 0, 55, 4.5, QStringLiteral("Total"), arial(8, true));
    const char* calcs[] = {"ppDBCalc4", "ppDBCalc5", "ppDBCalc6"};
    // Left edge of the first total, 189, being the sum of the first four column widths. It is
    // written out by hand, so a change in widths must be repeated here.
    double cx = 55 + 23 + 69.5 + 41.5;
    // Names the same sheet as the detail rows and takes its headings from the same array, so the
    // totals go under the matching columns.
    SheetRow& totalRow = sum.addSheetRow(QStringLiteral("Resumo")).constant(QStringLiteral("Câmara"), QStringLiteral("Total"));
    for (int i = 0; i < 3; ++i) {
        // Index 4 + i picks width, field and heading together, placing the sums at 189, 201.2 and
        // 236.9 under their columns.
        Element& c = sum.addCalc(QString::fromLatin1(calcs[i]), QRectF(cx, 0, widths[4 + i], 4.5), CalcKind::Sum, resumo,
                                 QString::fromLatin1(fields[4 + i]), arial(8));
        c.pen = Qt::black;
        totalRow.element(QString::fromUtf8(heads[4 + i]), c, CellType::Number);
        cx += widths[4 + i];
    }
    Element& l1 = sum.addSubReport(QStringLiteral("ppSubReport6"), QRectF(0, 8, 107.2, 17),
                                   legend(QStringLiteral("ppChildReport6"), leg, QStringLiteral("Legenda Habilitações")));
    l1.keepTogether = true;
    Element& l2 = sum.addSubReport(QStringLiteral("ppSubReport2"), QRectF(0, 27, 107.2, 17),
                                   legend(QStringLiteral("ppChildReport2"), anom, QStringLiteral("Legenda Anomalias")));
    l2.keepTogether = true;
    // Ties the second legend's position to the first, so a first legend that outgrows its 17 units
    // does not run into it.
    l2.shiftRelativeTo = &l1;
    // The block covers 46 to 68.5, the full band height set above. Its lines at 52 and labels at
    // 53 are measured from the band, not from the region.
    Element& sig = sum.addRegion(QStringLiteral("ppRegionAssinatura"), QRectF(0, 46, 284.3, 22.5));
    sig.anchorBottom = true;
    sig.addLine(QStringLiteral("lineSig1"), QRectF(20, 52, 81.8, 0), LinePosition::Top);
    sig.addLine(QStringLiteral("lineSig2"), QRectF(180, 52, 81.8, 0), LinePosition::Top);
    sig.addLabel(QStringLiteral("lblInspetor"), QRectF(20, 53, 81.8, 4), QStringLiteral("Inspetor da Rastreabilidade"), arial(8))
        .alignment = Qt::AlignCenter;
    sig.addLabel(QStringLiteral("lblSupervisor"), QRectF(180, 53, 81.8, 4), QStringLiteral("Supervisor da Rastreabilidade"), arial(8))
        .alignment = Qt::AlignCenter;
    return s;
}

QImage makeLogo()
{
    // Drawn in memory, so no image file is needed. The 300 by 110 shape is close to the
    // proportions of the 40.7 by 15.3 box in the page header.
    QImage logo(300, 110, QImage::Format_RGB32);
    logo.fill(QColor(20, 60, 120));
    QPainter p(&logo);
    p.fillRect(20, 20, 260, 70, QColor(240, 200, 40));
    return logo;
}

} // namespace

// Returns a report ready to generate, with the layout built and the hooks attached. The order
// matters: pipelines come before the bands that point to them, and the main section's pipeline
// before carcassGrid reads it.
std::unique_ptr<BandedReport> makeSyntheticR08(const SyntheticOptions& o)
{
    auto rep = std::make_unique<BandedReport>();
    rep->title = QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento");
    auto data = makeData(o);
    Layout& layout = rep->layout();
    // The chambers are passed without a move because the summary hook reads them again at the end.
    auto* p1 = layout.addPipeline<MemoryPipeline>(QStringLiteral("BDEPipeline1"),
        QStringList{"NUMERO_CAMARA", "CAMARA", "DESC_MATURACAO", "DATA_FECHAMENTO_CAMARA", "USUARIO", "DESCRICAO_LINHA",
                    "DATA_ABATE", "SIF", "DESCRICAOFILTROCAMARA"}, data->chambers);
    // Added with field names only. The sections can bind to it now, and each chamber header swaps
    // in that chamber's rows.
    auto* p2 = layout.addPipeline<MemoryPipeline>(QStringLiteral("BDEPipeline2"),
        QStringList{"SEQ_LOTE", "SEQUENCIA_ABATE", "BANDA", "CLASSIFICACAO", "NUMERO_DIA", "ANOMALIAS", "STATUS", "GRAXARIA", "TOTAL_CAMARA"});
    auto* p5 = layout.addPipeline<MemoryPipeline>(QStringLiteral("BDEPipeline5"), QStringList{"LOTE"});
    auto* p4 = layout.addPipeline<MemoryPipeline>(QStringLiteral("BDEPipeline4"),
        QStringList{"CAMARA", "CLASSIFICACAO_RASTREABILIDADE", "STATUS", "ANOMALIAS", "TOTAL_CAMARA", "DESCLASSIFICADOS", "CLASSIFICADOS"});
    auto* p3 = layout.addPipeline<MemoryPipeline>(QStringLiteral("BDEPipeline3"), QStringList{"DESCRICAO"});
    auto* p6 = layout.addPipeline<MemoryPipeline>(QStringLiteral("BDEPipeline6"), QStringList{"CODIGO", "DESCRICAO"});

    Section& main = layout.report();
    main.name = QStringLiteral("ppRel");
    main.pipeline = p1;

    // Page header.
    Band& header = main.pageHeader();
    header.name = QStringLiteral("ppHeaderBand2");
    header.height = 42.3;
    header.canGrow = true;
    header.addImage(QStringLiteral("ppImage2"), QRectF(0, 0, 40.7, 15.3)).setImage(makeLogo());
    header.addLabel(QStringLiteral("lblTitulo"), QRectF(120, 0, 164.3, 8), QStringLiteral("Mapeamento de Câmaras de Resfriamento"),
                    arial(14, true)).alignment = Qt::AlignRight | Qt::AlignVCenter;
    // From 15.6, a height of 26.7 ends exactly at the band height of 42.3.
    Element& frame = header.addShape(QStringLiteral("shapeFiltro"), QRectF(0, 15.6, 284.3, 26.7), {}, Qt::black);
    frame.stretchWithParent = true;
    const char* captions[] = {"Linha Produção:", "Data do Abate:", "Habilitação:", "Lote:", "Câmara:"};
    for (int i = 0; i < 5; ++i) {
        // Captions sit 4.5 apart: 16.5, 21, 25.5, 30 and 34.5. The values below repeat these
        // positions as literals, so a change of spacing has to be made in both places.
        header.addLabel(QStringLiteral("lblCaption%1").arg(i), QRectF(2, 16.5 + i * 4.5, 30, 4), QString::fromUtf8(captions[i]),
                        arial(8, true)).alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    header.addDataText(QStringLiteral("txtLinha"), QRectF(33, 16.5, 200, 4), p1, QStringLiteral("DESCRICAO_LINHA"), arial(8));
    header.addDataText(QStringLiteral("txtData"), QRectF(33, 21, 200, 4), p1, QStringLiteral("DATA_ABATE"), arial(8));
    header.addLabel(QStringLiteral("pplblProcedencia"), QRectF(33, 25.5, 200, 4), QStringLiteral("<Todas>"), arial(8));
    header.addLabel(QStringLiteral("pplblLote"), QRectF(33, 30, 200, 4), QStringLiteral("<Todas>"), arial(8));
    header.addDataText(QStringLiteral("txtFiltroCamara"), QRectF(33, 34.5, 200, 4), p1, QStringLiteral("DESCRICAOFILTROCAMARA"), arial(8));
    header.addDataText(QStringLiteral("txtSif"), QRectF(220, 37, 40, 4), p1, QStringLiteral("SIF"), arial(8)).alignment =
        Qt::AlignRight | Qt::AlignVCenter;
    Element& code = header.addLabel(QStringLiteral("lblR08"), QRectF(264, 36.5, 20, 5.5), QStringLiteral("R08"), arial(11, true));
    code.fill = QColor(Qt::lightGray);
    code.alignment = Qt::AlignRight | Qt::AlignVCenter;

    // Chamber group.
    Group& chamber = main.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("NUMERO_CAMARA"));
    chamber.newPage = true;
    chamber.outline = true;
    chamber.outlineField = QStringLiteral("CAMARA");
    chamber.footer().visible = false;
    Band& gh = chamber.header();
    gh.name = QStringLiteral("ppGroupHeaderBand2");
    gh.height = 19.05;
    gh.canGrow = true;
    gh.addShape(QStringLiteral("shapeCamara"), QRectF(0, 0, 284.3, 19.05), {}, Qt::black).stretchWithParent = true;
    gh.addShape(QStringLiteral("barCamara"), QRectF(0, 0, 284.3, 5), QColor(Qt::lightGray), {});
    gh.addLabel(QStringLiteral("lblCamara"), QRectF(2, 0.5, 15, 4), QStringLiteral("Câmara:"), arial(8, true));
    gh.addDataText(QStringLiteral("txtCamara"), QRectF(18, 0.5, 120, 4), p1, QStringLiteral("CAMARA"), arial(8, true));
    Element& mat = gh.addDataText(QStringLiteral("txtMaturacao"), QRectF(240, 0, 44.3, 5), p1, QStringLiteral("DESC_MATURACAO"),
                                  arial(8, true));
    mat.fill = Qt::black;
    mat.color = Qt::white;
    mat.alignment = Qt::AlignCenter;
    gh.addLabel(QStringLiteral("lblFechamento"), QRectF(2, 6, 28, 4), QStringLiteral("Data Fechamento:"), arial(8, true));
    gh.addDataText(QStringLiteral("txtFechamento"), QRectF(31, 6, 30, 4), p1, QStringLiteral("DATA_FECHAMENTO_CAMARA"), arial(8));
    gh.addLabel(QStringLiteral("lblTotalCamara"), QRectF(120, 6, 60, 4), QStringLiteral("Total de Meias Carcaças na Câmara:"), arial(8, true));
    // Read from the carcass pipeline, not the chamber one. Every carcass row carries the same
    // chamber total, so whichever row is current gives the right figure.
    Element& total = gh.addDataText(QStringLiteral("txtTotalCamara"), QRectF(180, 6, 20, 4), p2,
                                    QStringLiteral("TOTAL_CAMARA"), arial(8));
    total.blankWhenZero = true;
    total.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    gh.addLabel(QStringLiteral("lblLotes"), QRectF(2, 11, 40, 4), QStringLiteral("Identificação dos Lotes:"), arial(8, true));
    gh.addSubReport(QStringLiteral("ppSubReport1"), QRectF(42, 11, 175.1, 4), lotList(p5));

    // The chamber step: the lot list and carcass grid of this chamber.
    auto* raw = rep.get();
    // Runs on the group header and not on the detail, because the header itself already shows the
    // lot list and the total from these pipelines; filled later, they would still hold the
    // previous chamber's rows. Capturing the shared pointer keeps the data alive after this
    // function returns.
    gh.beforePrint = [data, p1, p2, p5] {
        // Column 0 is NUMERO_CAMARA, counted from 1, so chamber 1 selects index 0.
        const int c = p1->value(p1->currentRow(), 0).toInt() - 1;
        p5->setRows(data->lots[size_t(c)]);
        p2->setRows(data->carcasses[size_t(c)]);
    };

    Band& detail = main.detail();
    detail.name = QStringLiteral("ppDetailBand3");
    detail.height = 5.03;
    detail.canGrow = true;
    detail.addSubReport(QStringLiteral("ppSubReport4"), QRectF(0, 0, 284.3, 5.03), carcassGrid(p2, raw));

    // Page footer.
    Band& footer = main.pageFooter();
    footer.name = QStringLiteral("ppFooterBand2");
    footer.height = 7.9;
    footer.addLine(QStringLiteral("lineRodape"), QRectF(0, 0.5, 284.3, 0), LinePosition::Top, 0.26);
    footer.addLabel(QStringLiteral("lblKestrova"), QRectF(0, 1.5, 40, 4), QStringLiteral("KESTROVA Software"), arial(8));
    footer.addLabel(QStringLiteral("lblUsuario"), QRectF(60, 1.5, 15, 4), QStringLiteral("Usuário:"), arial(8)).alignment =
        Qt::AlignRight | Qt::AlignVCenter;
    footer.addDataText(QStringLiteral("txtUsuario"), QRectF(76, 1.5, 40, 4), p1, QStringLiteral("USUARIO"), arial(8));
    footer.addLabel(QStringLiteral("ppLabel40"), QRectF(130, 1.5, 15, 4), QStringLiteral("Emissão:"), arial(8));
    footer.addSystemVariable(QStringLiteral("ppSystemVariable2"), QRectF(146, 1.5, 40, 4), SystemVariableKind::PrintDateTime, arial(8));
    footer.addSystemVariable(QStringLiteral("ppSystemVariable4"), QRectF(230, 1.5, 54.3, 4), SystemVariableKind::PageNofM, arial(8))
        .alignment = Qt::AlignRight | Qt::AlignVCenter;

    // Summary on a new page.
    Band& summary = main.summary();
    summary.name = QStringLiteral("ppSummaryBand4");
    summary.newPage = true;
    summary.height = 20;
    summary.canGrow = true;
    // Arguments follow summaryGrid's order: summary rows, class legend, anomaly legend. All three
    // pipelines are empty until the hook below fills them.
    summary.addSubReport(QStringLiteral("ppSubReport5"), QRectF(0, 3.2, 284.3, 15), summaryGrid(p4, p3, p6)).keepTogether = true;
    // Fills the summary when its band is about to print. The figures are fixed per chamber and do
    // not follow the carcass rows, so this part grows with the number of chambers only: 24
    // chambers give 72 rows.
    summary.beforePrint = [data, p4, p3, p6] {
        Rows resumo;
        // Each chamber adds classes A, B and C with totals 80, 81 and 82, split into 0 + 80, 3 +
        // 78 and 6 + 76. That is 243 per chamber, so 24 chambers sum to 5832, made up of 216 and
        // 5616.
        for (const auto& ch : data->chambers)
            for (int k = 0; k < 3; ++k)
                resumo.push_back({ch[1], QStringLiteral("%1").arg(QChar(u'A' + k)),
                                  QStringLiteral("UE, CHINA, HILTON, EUA, CHILE, RÚSSIA, MERCADO INTERNO"),
                                  k == 1 ? QStringLiteral("3, 12, 15") : QString(), 80 + k, 3 * k, 80 - 2 * k});
        p4->setRows(std::move(resumo));
        p3->setRows({{QStringLiteral("A - Apto para todos os mercados")}, {QStringLiteral("B - Lista TRACES")},
                     {QStringLiteral("C - Mercado interno")}});
        // The codes 3, 12 and 15 are the ones used in the reason texts, so every code printed
        // there has its line in this legend.
        p6->setRows({{3, QStringLiteral("3 - Contusão")}, {12, QStringLiteral("12 - Abscesso")}, {15, QStringLiteral("15 - Hematoma")}});
    };
    return rep;
}

} // namespace bench
