#include "reports/camara_resfriamento/ReportLayout.h"

#include "platform/report/BandedReport.h"
#include "platform/report/Pipeline.h"
#include "platform/report/SheetRow.h"
#include "reports/camara_resfriamento/ReportData.h"

#include <array>

using namespace report;

namespace camara {

namespace {

constexpr double kPageWidth = 284.3;    // A4 landscape less 6.35 mm margins
constexpr double kRule = 0.2646;        // 0.75 pt
constexpr double kHairline = 0.1;
const QColor kSilver(192, 192, 192);

FontSpec arial(double size, bool bold = false)
{
    return FontSpec{QStringLiteral("Arial"), size, bold};
}

struct Column {
    const char* caption;
    const char* field;
    double width;
    int alignment;
};

// Carcass grid, left to right; the last column is "Conforme Para".
constexpr std::array<Column, 7> kCarcassColumns{{
    {"Lote", "SEQ_LOTE", 6.1, Qt::AlignRight},
    {"Seq.", "SEQUENCIA_ABATE", 8.2, Qt::AlignRight},
    {"Banda", "BANDA", 8.2, Qt::AlignRight},
    {"Habilitação", "CLASSIFICACAO", 14.6, Qt::AlignLeft},
    {"SISBOV", "NUMERO_DIA", 25.7, Qt::AlignHCenter},
    {"Motivo Des-\nclassificação", "ANOMALIAS", 19.8, Qt::AlignHCenter},
    {"Conforme Para", "STATUS", 57.3, Qt::AlignHCenter},
}};
constexpr int kCarcassStatus = 6;

constexpr double gridWidth(const std::array<Column, 7>& columns)
{
    double w = 0;
    for (const Column& c : columns)
        w += c.width;
    return w;
}
constexpr double kCarcassGridWidth = gridWidth(kCarcassColumns);

// Summary grid, left to right; "Conforme Para" and the anomalies are memos.
constexpr std::array<Column, 7> kSummaryColumns{{
    {"Câmara", "CAMARA", 55.0, Qt::AlignLeft},
    {"Habilitação", "CLASSIFICACAO_RASTREABILIDADE", 23.0, Qt::AlignLeft},
    {"Conforme Para", "STATUS", 69.5, Qt::AlignLeft},
    {"Motivo Desclassificação", "ANOMALIAS", 41.5, Qt::AlignLeft},
    {"Total", "TOTAL_CAMARA", 12.2, Qt::AlignRight},
    {"Desclassificadas Abate", "DESCLASSIFICADOS", 35.7, Qt::AlignRight},
    {"Habilitadas p/ Exportação", "CLASSIFICADOS", 38.1, Qt::AlignRight},
}};
constexpr int kSummaryStatus = 2;
constexpr int kSummaryAnomalies = 3;
constexpr int kSummaryTotals = 4;     // the last three columns are sums

QString text(const char* s) { return QString::fromUtf8(s); }

Element& outlined(Element& e)
{
    e.pen = Qt::black;
    e.penWidth = kHairline;
    return e;
}

// Header, footer and rules of the main report.

void pageHeader(Section& main, const ReportData& data, ReportElements& out)
{
    Pipeline* p = data.ppBDEPipeline1;
    Band& band = main.pageHeader();
    band.name = QStringLiteral("ppHeaderBand2");
    band.height = 42.3;
    band.canGrow = true;
    out.ppHeaderBand2 = &band;

    Element& logo = band.addImage(QStringLiteral("ppImage2"), QRectF(0, 0, 40.7, 15.3));
    logo.stretchImage = true;
    out.ppImage2 = &logo;
    band.addLabel(QStringLiteral("ppLabelTitulo"), QRectF(120, 2, kPageWidth - 120, 8),
                  QStringLiteral("Mapeamento de Câmaras de Resfriamento"), arial(14, true))
        .alignment = Qt::AlignRight | Qt::AlignVCenter;

    const double top = 15.6;
    band.addShape(QStringLiteral("ppShapeFiltro"), QRectF(0, top, kPageWidth, band.height - top), {}, Qt::black)
        .stretchWithParent = true;
    const char* captions[] = {"Linha Produção:", "Data do Abate:", "Habilitação:", "Lote:", "Câmara:"};
    const double captionRight = 28, line = 4.6, first = top + 1.6;
    for (int i = 0; i < 5; ++i)
        band.addLabel(QStringLiteral("ppLabelFiltro%1").arg(i + 1), QRectF(1, first + i * line, captionRight - 1, 4),
                      text(captions[i]), arial(8, true))
            .alignment = Qt::AlignRight | Qt::AlignVCenter;
    const double x = captionRight + 1.5, w = 200;
    band.addDataText(QStringLiteral("ppDBTextLinha"), QRectF(x, first, w, 4), p, QStringLiteral("DESCRICAO_LINHA"), arial(8));
    band.addDataText(QStringLiteral("ppDBTextDataAbate"), QRectF(x, first + line, w, 4), p, QStringLiteral("DATA_ABATE"), arial(8));
    out.pplblProcedencia = &band.addLabel(QStringLiteral("pplblProcedencia"), QRectF(x, first + 2 * line, w, 4),
                                          QStringLiteral("<Todas>"), arial(8));
    out.pplblLote = &band.addLabel(QStringLiteral("pplblLote"), QRectF(x, first + 3 * line, w, 4), QStringLiteral("<Todas>"), arial(8));
    band.addDataText(QStringLiteral("ppDBTextFiltroCamara"), QRectF(x, first + 4 * line, w, 4), p,
                     QStringLiteral("DESCRICAOFILTROCAMARA"), arial(8));

    const double bottom = band.height - 0.4;
    Element& code = band.addLabel(QStringLiteral("ppLabelR08"), QRectF(kPageWidth - 14.4, bottom - 5.6, 14, 5.6),
                                  QStringLiteral("R08"), arial(11, true));
    code.fill = kSilver;
    code.pen = QColor();
    code.alignment = Qt::AlignRight | Qt::AlignVCenter;
    code.anchorBottom = true;
    Element& sif = band.addDataText(QStringLiteral("ppDBTextSIF"), QRectF(kPageWidth - 116, bottom - 4.6, 100, 4), p,
                                    QStringLiteral("SIF"), arial(8));
    sif.alignment = Qt::AlignRight | Qt::AlignVCenter;
    sif.anchorBottom = true;
}

void pageFooter(Section& main, const ReportData& data, ReportElements& out)
{
    Band& band = main.pageFooter();
    band.name = QStringLiteral("ppFooterBand2");
    band.height = 7.9;
    band.addLine(QStringLiteral("ppLineRodape"), QRectF(0, 0.8, kPageWidth, 0), LinePosition::Top, kRule);
    const double y = 2.2, h = 4;
    band.addLabel(QStringLiteral("ppLabelKestrova"), QRectF(0, y, 45, h), QStringLiteral("KESTROVA Software"), arial(8));
    band.addLabel(QStringLiteral("ppLabelUsuario"), QRectF(60, y, 16, h), QStringLiteral("Usuário:"), arial(8))
        .alignment = Qt::AlignRight | Qt::AlignVCenter;
    band.addDataText(QStringLiteral("ppDBTextUsuario"), QRectF(77, y, 45, h), data.ppBDEPipeline1, QStringLiteral("USUARIO"), arial(8));
    out.ppLabel40 = &band.addLabel(QStringLiteral("ppLabel40"), QRectF(130, y, 15, h), QStringLiteral("Emissão:"), arial(8));
    Element& emission = band.addSystemVariable(QStringLiteral("ppSystemVariable2"), QRectF(145.5, y, 40, h),
                                               SystemVariableKind::PrintDateTime, arial(8));
    emission.displayFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    out.ppSystemVariable2 = &emission;
    Element& page = band.addSystemVariable(QStringLiteral("ppSystemVariable4"), QRectF(kPageWidth - 60, y, 60, h),
                                           SystemVariableKind::PageNofM, arial(8));
    page.displayFormat = QStringLiteral("Página %1 de %2");
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
}

// Chamber section: header with the lot list, then the carcass grid.

std::unique_ptr<Section> lotList(const ReportData& data)
{
    Pipeline* p = data.ppBDEPipeline5;
    auto s = std::make_unique<Section>(QStringLiteral("ppChildReport1"));
    s->pipeline = p;
    s->page.paper = QSizeF(174.89, 297);
    s->page.margins = QMarginsF(3.81, 0, 3.81, 0);
    s->columns = 20;
    s->fill = ColumnFill::AcrossThenDown;
    Band& detail = s->detail();
    detail.name = QStringLiteral("ppDetailBand1");
    detail.height = 3.4;
    const double width = s->effectiveColumnWidth();
    Element& lot = detail.addDataText(QStringLiteral("ppDBTextLote"), QRectF(0, 0, width - 0.6, 3.4), p, QStringLiteral("LOTE"), arial(7));
    lot.alignment = Qt::AlignRight | Qt::AlignVCenter;
    lot.blankWhenZero = true;
    return s;
}

void chamberHeader(Section& main, const ReportData& data, ReportElements& out)
{
    Pipeline* p1 = data.ppBDEPipeline1;
    Group& group = main.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("NUMERO_CAMARA"));
    group.newPage = true;
    group.outline = true;
    group.outlineField = QStringLiteral("CAMARA");
    group.footer().name = QStringLiteral("ppGroupFooterBand2");
    group.footer().visible = false;
    group.footer().height = 0;

    Band& band = group.header();
    band.name = QStringLiteral("ppGroupHeaderBand2");
    band.height = 19.05;
    band.canGrow = true;
    out.ppGroupHeaderBand2 = &band;
    band.addShape(QStringLiteral("ppShapeCamara"), QRectF(0, 0, kPageWidth, band.height), {}, Qt::black).stretchWithParent = true;

    band.addShape(QStringLiteral("ppShapeBarraCamara"), QRectF(0, 0, kPageWidth, 5), kSilver, {});
    band.addLabel(QStringLiteral("ppLabelCamara"), QRectF(2, 0.5, 14, 4), QStringLiteral("Câmara:"), arial(8, true));
    band.addDataText(QStringLiteral("ppDBTextCamara"), QRectF(16.5, 0.5, 150, 4), p1, QStringLiteral("CAMARA"), arial(8, true));
    Element& maturation = band.addDataText(QStringLiteral("ppDBTextMaturacao"), QRectF(kPageWidth - 40, 0.4, 39.6, 4.2), p1,
                                           QStringLiteral("DESC_MATURACAO"), arial(8, true));
    maturation.fill = Qt::black;
    maturation.color = Qt::white;
    maturation.alignment = Qt::AlignCenter;

    band.addLabel(QStringLiteral("ppLabelFechamento"), QRectF(2, 6, 27, 4), QStringLiteral("Data Fechamento:"), arial(8, true));
    band.addDataText(QStringLiteral("ppDBTextFechamento"), QRectF(29.5, 6, 40, 4), p1, QStringLiteral("DATA_FECHAMENTO_CAMARA"), arial(8));
    band.addLabel(QStringLiteral("ppLabelTotalCamara"), QRectF(110, 6, 55, 4), QStringLiteral("Total de Meias Carcaças na Câmara:"),
                  arial(8, true));
    Element& total = band.addDataText(QStringLiteral("ppDBTextTotalCamara"), QRectF(165.5, 6, 25, 4), data.ppBDEPipeline2,
                                      QStringLiteral("TOTAL_CAMARA"), arial(8));
    total.blankWhenZero = true;
    total.displayFormat = QStringLiteral("#,0;-#,0");

    band.addLabel(QStringLiteral("ppLabelLotes"), QRectF(2, 11.5, 37, 4), QStringLiteral("Identificação dos Lotes:"), arial(8, true));
    band.addSubReport(QStringLiteral("ppSubReport1"), QRectF(39, 11.5, 175.1, 3.4), lotList(data));

    // On the chamber's further pages a line says whose grid goes on.
    Band& continued = group.continuedHeader();
    continued.name = QStringLiteral("ppGroupHeaderBand2Continuacao");
    continued.height = 5;
    continued.addLabel(QStringLiteral("ppLabelCamaraContinuacao"), QRectF(0, 0.5, 13, 4), QStringLiteral("Câmara:"), arial(8, true));
    Element& which = continued.addLabel(QStringLiteral("ppLabelCamaraContinuacaoTexto"), QRectF(13.5, 0.5, kPageWidth - 13.5, 4), {},
                                        arial(8));
    out.ppLabelCamaraContinuacao = &which;
    out.ppGroupHeaderBand2Continuacao = &continued;
}

std::unique_ptr<Section> carcassGrid(const ReportData& data, ReportElements& out)
{
    Pipeline* p = data.ppBDEPipeline2;
    auto s = std::make_unique<Section>(QStringLiteral("ppChildReport4"));
    s->pipeline = p;
    s->page.margins = QMarginsF(0, 6.35, 6.35, 6.35);
    s->columns = 2;
    s->columnWidth = 145.325;
    // The second column's right edge on the margin, as the header frame's.
    s->columnPositions = {0, kPageWidth - kCarcassGridWidth};
    s->fill = ColumnFill::DownThenAcross;

    Band& head = s->columnHeader();
    head.name = QStringLiteral("ppColumnHeaderBand1");
    head.height = 7.4;
    Band& detail = s->detail();
    detail.name = QStringLiteral("ppDetailBand6");
    detail.height = 2.9;
    detail.canGrow = true;
    out.ppDetailBand6 = &detail;

    double x = 0;
    for (int i = 0; i < int(kCarcassColumns.size()); ++i) {
        const Column& c = kCarcassColumns[size_t(i)];
        const QRectF headRect(x, 0, c.width, head.height), cellRect(x, 0, c.width, detail.height);
        x += c.width;
        const bool status = i == kCarcassStatus;
        ElementContainer& headParent =
            status ? static_cast<ElementContainer&>(head.addRegion(QStringLiteral("ppRegionConformePara"), headRect)) : head;
        if (status)
            out.ppRegionConformePara = static_cast<Element*>(&headParent);
        Element& caption = outlined(headParent.addLabel(QStringLiteral("ppLabelGrade%1").arg(i + 1), headRect, text(c.caption),
                                                        arial(7, QLatin1String(c.field) == QLatin1String("NUMERO_DIA"))));
        caption.alignment = Qt::AlignCenter;
        if (!status) {
            Element& cell = outlined(detail.addDataText(QStringLiteral("ppDBTextGrade%1").arg(i + 1), cellRect, p,
                                                        QString::fromLatin1(c.field), arial(7)));
            cell.alignment = c.alignment | Qt::AlignVCenter;
            cell.stretchWithParent = true;
            continue;
        }
        // The status sits on its cell box; both hide with the option.
        Element& region = detail.addRegion(QStringLiteral("ppRegionDadosConformePara"), cellRect);
        out.ppRegionDadosConformePara = &region;
        Element& box = region.addShape(QStringLiteral("ppShape45"), cellRect, Qt::white, Qt::black);
        box.penWidth = kHairline;
        box.stretchWithParent = true;
        out.ppShape45 = &box;
        Element& statusText = region.addDataText(QStringLiteral("ppDBText4"), cellRect, p, QString::fromLatin1(c.field), arial(7));
        statusText.alignment = c.alignment | Qt::AlignVCenter;
        out.ppDBText4 = &statusText;
    }

    // The spreadsheet export: one row per printed carcass row.
    Pipeline* p1 = data.ppBDEPipeline1;
    detail.addSheetRow(QStringLiteral("Report"))
        .field(QStringLiteral("Câmara"), p1, QStringLiteral("CAMARA"))
        .field(QStringLiteral("Data Fechamento"), p1, QStringLiteral("DATA_FECHAMENTO_CAMARA"), CellType::Date)
        .field(QStringLiteral("Maturação"), p1, QStringLiteral("DESC_MATURACAO"))
        .field(QStringLiteral("Lote"), p, QStringLiteral("SEQ_LOTE"), CellType::Number)
        .field(QStringLiteral("Seq."), p, QStringLiteral("SEQUENCIA_ABATE"), CellType::Number)
        .field(QStringLiteral("Banda"), p, QStringLiteral("BANDA"))
        .field(QStringLiteral("Habilitação"), p, QStringLiteral("CLASSIFICACAO"))
        .field(QStringLiteral("SISBOV"), p, QStringLiteral("NUMERO_DIA"), CellType::Text)
        .field(QStringLiteral("Motivo Desclassificação"), p, QStringLiteral("ANOMALIAS"), CellType::Text)
        .field(QStringLiteral("Conforme Para"), p, QStringLiteral("STATUS"), CellType::Text)
        .shownWith(*out.ppRegionDadosConformePara)
        .colouredLike(*out.ppShape45, *out.ppDBText4, out.ppRegionDadosConformePara);   // rendering rows, as on paper

    Group& lot = s->addGroup(QStringLiteral("ppGroup1"), QStringLiteral("SEQ_LOTE"));
    lot.header().name = QStringLiteral("ppGroupHeaderBand1");
    Band& footer = lot.footer();
    footer.name = QStringLiteral("ppGroupFooterBand1");
    footer.height = 3.2;
    Element& region = footer.addRegion(QStringLiteral("ppRegionTotalPorLote"), QRectF(0, 0, kCarcassGridWidth, 3.2));
    out.ppRegionTotalPorLote = &region;
    region.addShape(QStringLiteral("ppShapeTotalLote"), QRectF(0, 0, kCarcassGridWidth, 3.2), {}, Qt::black).penWidth = kHairline;
    region.addLabel(QStringLiteral("ppLabelTotalLote"), QRectF(1, 0, 13, 3.2), QStringLiteral("TOTAL:"), arial(7));
    Element& count = region.addCalc(QStringLiteral("ppDBCalc1"), QRectF(14, 0, 14, 3.2), CalcKind::Count, p,
                                    QStringLiteral("SEQUENCIA_ABATE"), arial(7));
    count.resetGroup = &lot;
    count.displayFormat = QStringLiteral("#,0;-#,0");
    count.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return s;
}

void chamberDetail(Section& main, const ReportData& data, ReportElements& out)
{
    Band& band = main.detail();
    band.name = QStringLiteral("ppDetailBand3");
    band.height = 5.03;
    band.canGrow = true;
    out.ppDetailBand3 = &band;
    band.addSubReport(QStringLiteral("ppSubReport4"), QRectF(0, 0, kPageWidth, 5.03), carcassGrid(data, out));
}

// Summary: the grid of totals, its total row, the legends and the signatures.

std::unique_ptr<Section> legend(const QString& name, Pipeline* p, const QString& title)
{
    const double width = 107.2;
    auto s = std::make_unique<Section>(name);
    s->pipeline = p;
    s->page.margins = QMarginsF();
    Band& head = s->title();
    const double box = 5.5, gap = 0.8;  // the first line keeps off the title box
    head.height = box + gap;
    head.addShape(name + QStringLiteral("Caixa"), QRectF(0, 0, width, box), kSilver, Qt::black).penWidth = kRule;
    head.addLabel(name + QStringLiteral("Titulo"), QRectF(2, 0, width - 4, box), title, arial(9, true));
    head.addLine(name + QStringLiteral("EsquerdaTitulo"), QRectF(0, box, 0, gap), LinePosition::Left, kRule);
    head.addLine(name + QStringLiteral("DireitaTitulo"), QRectF(width, box, 0, gap), LinePosition::Left, kRule);
    Band& detail = s->detail();
    detail.height = 4;
    detail.canGrow = true;
    detail.addLine(name + QStringLiteral("Esquerda"), QRectF(0, 0, 0, 4), LinePosition::Left, kRule).stretchWithParent = true;
    detail.addMemo(name + QStringLiteral("Descricao"), QRectF(2, 0, width - 4, 4), p, QStringLiteral("DESCRICAO"), arial(8));
    detail.addLine(name + QStringLiteral("Direita"), QRectF(width, 0, 0, 4), LinePosition::Left, kRule).stretchWithParent = true;
    Band& end = s->summary();
    end.height = 1;
    end.addLine(name + QStringLiteral("Fecho"), QRectF(0, 0, width, 0), LinePosition::Top, kRule);
    return s;
}

void totalRow(Band& band, Pipeline* resumo, ReportElements& out)
{
    const double h = 4.5;
    SheetRow& sheet = band.addSheetRow(QStringLiteral("Resumo")).inBold().constant(QStringLiteral("Câmara"), QStringLiteral("Total"));
    double x = 0;
    for (int i = 0; i < int(kSummaryColumns.size()); ++i) {
        const Column& c = kSummaryColumns[size_t(i)];
        const QRectF cell(x, 0, c.width, h);
        x += c.width;
        if (i == 0) {
            Element& label = outlined(band.addLabel(QStringLiteral("ppLabelTotalGeral"), cell, QStringLiteral("Total"), arial(8, true)));
            label.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (i == kSummaryStatus) {
            Element& region = band.addRegion(QStringLiteral("ppRegionResumoTotalConformePara"), cell);
            out.ppRegionResumoTotalConformePara = &region;
            region.addShape(QStringLiteral("ppShapeTotalConformePara"), cell, {}, Qt::black).penWidth = kHairline;
        } else if (i < kSummaryTotals) {
            band.addShape(QStringLiteral("ppShapeTotal%1").arg(i + 1), cell, {}, Qt::black).penWidth = kHairline;
        } else {
            static const char* const calcs[] = {"ppDBCalc4", "ppDBCalc5", "ppDBCalc6"};
            Element& sum = outlined(band.addCalc(QString::fromLatin1(calcs[i - kSummaryTotals]), cell, CalcKind::Sum, resumo,
                                                 QString::fromLatin1(c.field), arial(8)));
            sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
            sheet.element(text(c.caption), sum, CellType::Number);
        }
    }
}

void signatures(Band& band, ReportElements& out)
{
    const double top = band.height - 22.5;
    Element& region = band.addRegion(QStringLiteral("ppRegionAssinatura"), QRectF(0, top, kPageWidth, 22.5));
    region.anchorBottom = true;
    out.ppRegionAssinatura = &region;
    const double lineY = top + 14, left = 20, right = kPageWidth - 20 - 81.8;
    region.addLine(QStringLiteral("ppLineAssinatura1"), QRectF(left, lineY, 81.8, 0), LinePosition::Top, kRule);
    region.addLine(QStringLiteral("ppLineAssinatura2"), QRectF(right, lineY, 81.8, 0), LinePosition::Top, kRule);
    region.addLabel(QStringLiteral("ppLabelInspetor"), QRectF(left, lineY + 1, 81.8, 4), QStringLiteral("Inspetor da Rastreabilidade"),
                    arial(8))
        .alignment = Qt::AlignCenter;
    region.addLabel(QStringLiteral("ppLabelSupervisor"), QRectF(right, lineY + 1, 81.8, 4),
                    QStringLiteral("Supervisor da Rastreabilidade"), arial(8))
        .alignment = Qt::AlignCenter;
}

std::unique_ptr<Section> summaryGrid(const ReportData& data, ReportElements& out)
{
    Pipeline* p = data.ppBDEPipeline4;
    auto s = std::make_unique<Section>(QStringLiteral("ppChildReport5"));
    s->pipeline = p;
    s->page.margins = QMarginsF();
    Band& title = s->title();
    title.name = QStringLiteral("ppTitleBand1");
    title.height = 8.5;
    // The column titles head every page the grid runs onto.
    title.repeatOnNewPage = true;
    Band& detail = s->detail();
    detail.name = QStringLiteral("ppDetailBand7");
    detail.height = 4.5;
    detail.canGrow = true;

    double x = 0;
    for (int i = 0; i < int(kSummaryColumns.size()); ++i) {
        const Column& c = kSummaryColumns[size_t(i)];
        const QRectF headRect(x, 0, c.width, title.height);
        const bool status = i == kSummaryStatus;
        ElementContainer& headParent =
            status ? static_cast<ElementContainer&>(title.addRegion(QStringLiteral("ppRegionResumoConformePara"), headRect)) : title;
        if (status)
            out.ppRegionResumoConformePara = static_cast<Element*>(&headParent);
        Element& caption = outlined(headParent.addLabel(QStringLiteral("ppLabelResumo%1").arg(i + 1), headRect, text(c.caption),
                                                        arial(8, true)));
        caption.fill = kSilver;
        caption.alignment = Qt::AlignCenter;

        const QRectF value(x + 0.6, 0.6, c.width - 1.2, detail.height - 1.2);
        ElementContainer& valueParent =
            status ? static_cast<ElementContainer&>(detail.addRegion(QStringLiteral("ppRegionResumoDadosConformePara"),
                                                                     QRectF(x, 0, c.width, detail.height)))
                   : detail;
        if (status)
            out.ppRegionResumoDadosConformePara = static_cast<Element*>(&valueParent);
        // Every cell of a row from its top: a memo's first line stands level with the other values.
        if (i == kSummaryStatus || i == kSummaryAnomalies) {
            valueParent.addMemo(QStringLiteral("ppDBMemoResumo%1").arg(i + 1), value, p, QString::fromLatin1(c.field), arial(8))
                .alignment = c.alignment | Qt::AlignTop;
        } else {
            Element& t = valueParent.addDataText(QStringLiteral("ppDBTextResumo%1").arg(i + 1), value, p, QString::fromLatin1(c.field),
                                                 arial(8));
            t.alignment = c.alignment | Qt::AlignTop;
        }
        detail.addLine(QStringLiteral("ppLineResumo%1").arg(i + 1), QRectF(x, 0, 0, detail.height), LinePosition::Left, kRule)
            .stretchWithParent = true;
        x += c.width;
    }
    detail.addSheetRow(QStringLiteral("Resumo"))
        .field(QStringLiteral("Câmara"), p, QStringLiteral("CAMARA"))
        .field(QStringLiteral("Habilitação"), p, QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"))
        .field(QStringLiteral("Conforme Para"), p, QStringLiteral("STATUS"), CellType::Text)
        .shownWith(*out.ppRegionResumoDadosConformePara)
        .field(QStringLiteral("Motivo Desclassificação"), p, QStringLiteral("ANOMALIAS"), CellType::Text)
        .field(QStringLiteral("Total"), p, QStringLiteral("TOTAL_CAMARA"), CellType::Number)
        .field(QStringLiteral("Desclassificadas Abate"), p, QStringLiteral("DESCLASSIFICADOS"), CellType::Number)
        .field(QStringLiteral("Habilitadas p/ Exportação"), p, QStringLiteral("CLASSIFICADOS"), CellType::Number);
    detail.addLine(QStringLiteral("ppLineResumoFim"), QRectF(x, 0, 0, detail.height), LinePosition::Left, kRule).stretchWithParent = true;
    detail.addLine(QStringLiteral("ppLineResumoBase"), QRectF(0, 0, x, detail.height), LinePosition::Bottom, kHairline)
        .stretchWithParent = true;

    Band& end = s->summary();
    end.name = QStringLiteral("ppSummaryBand5");
    end.height = 68.5;
    end.canGrow = true;
    // The total row never heads a page alone: the grid's last row comes along.
    end.keepWithPrevious = true;
    out.ppSummaryBand5 = &end;
    totalRow(end, p, out);
    Element& destinations = end.addSubReport(QStringLiteral("ppSubReport6"), QRectF(0, 8, 107.2, 12),
                                             legend(QStringLiteral("ppChildReport6"), data.ppBDEPipeline3,
                                                    QStringLiteral("Legenda Habilitações")));
    destinations.keepTogether = true;
    Element& anomalies = end.addSubReport(QStringLiteral("ppSubReport2"), QRectF(0, 24, 107.2, 12),
                                          legend(QStringLiteral("ppChildReport2"), data.ppBDEPipeline6,
                                                 QStringLiteral("Legenda Anomalias")));
    anomalies.keepTogether = true;
    anomalies.shiftRelativeTo = &destinations;
    signatures(end, out);
    return s;
}

void summary(Section& main, const ReportData& data, ReportElements& out)
{
    Band& band = main.summary();
    band.name = QStringLiteral("ppSummaryBand4");
    band.newPage = true;
    band.outlineTitle = QStringLiteral("Resumo");
    band.height = 20;
    band.canGrow = true;
    out.ppSummaryBand4 = &band;
    band.addSubReport(QStringLiteral("ppSubReport5"), QRectF(0, 3.2, kPageWidth, 15), summaryGrid(data, out)).keepTogether = true;
}

} // namespace

ReportElements buildLayout(BandedReport& ppRel, const ReportData& data)
{
    ReportElements out;
    ppRel.title = QStringLiteral("Mapeamento de Câmaras de Resfriamento");
    ppRel.workbook.title = ppRel.title;
    Section& main = ppRel.layout().report();
    main.name = QStringLiteral("ppRel");
    main.pipeline = data.ppBDEPipeline1;
    main.page.paper = QSizeF(297, 210);
    main.page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    pageHeader(main, data, out);
    chamberHeader(main, data, out);
    chamberDetail(main, data, out);
    pageFooter(main, data, out);
    summary(main, data, out);
    return out;
}

} // namespace camara
