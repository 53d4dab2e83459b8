#include "reports/camara_resfriamento/ChamberMap.h"

#include "forms/U_Preview7.h"
#include "platform/report/Pipeline.h"
#include "reports/camara_resfriamento/PrintRules.h"

#include <QDateTime>

namespace camara {

namespace {

// However an output ends, what was read ahead for its request goes with it.
struct EndReadAhead {
    ReportData& data;
    ~EndReadAhead() { data.encerraLeituraAntecipada(); }
};

} // namespace

ChamberMap::ChamberMap(data::Connection& connection, LogoLoader logo)
    : data(connection, ppRel.layout()), m_logo(std::move(logo))
{
    elements = buildLayout(ppRel, data);
    bindEvents();
}

bool ChamberMap::open(const Request& request)
{
    m_request = request;
    data.abreRelatorio(m_request.parametros);
    // The document says what it covers: the line and the day.
    report::Pipeline* p = data.ppBDEPipeline1;
    const QString linha = p->recordCount() > 0 ? p->value(0, p->fieldIndex(QStringLiteral("DESCRICAO_LINHA"))).toString() : QString();
    ppRel.subject = QStringLiteral("Linha Produção: %1; Data do Abate: %2")
                        .arg(linha, m_request.parametros.dataAbate.toString(QStringLiteral("dd/MM/yyyy")));
    ppRel.workbook.subject = ppRel.subject;
    // The spreadsheet's table says what it covers, as the page header does.
    const QString camaras = p->recordCount() > 0 ? p->value(0, p->fieldIndex(QStringLiteral("DESCRICAOFILTROCAMARA"))).toString() : QString();
    QStringList heading{QStringLiteral("R08 - %1").arg(ppRel.title),
                        QStringLiteral("Linha Produção: %1").arg(linha),
                        QStringLiteral("Data do Abate: %1").arg(m_request.parametros.dataAbate.toString(QStringLiteral("dd/MM/yyyy"))),
                        QStringLiteral("Habilitação: %1").arg(m_request.listaProcedenciaFiltro),
                        QStringLiteral("Lote: %1").arg(m_request.listaLoteFiltro),
                        QStringLiteral("Câmara: %1").arg(camaras)};
    if (m_request.imprimiDataEmissao) {
        const QDateTime emissao = ppRel.fixedPrintDateTime.isValid() ? ppRel.fixedPrintDateTime : QDateTime::currentDateTime();
        heading << QStringLiteral("Emissão: %1").arg(emissao.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    }
    ppRel.workbook.headings.insert(QStringLiteral("Report"), heading);
    ppRel.exportName = QStringLiteral("R08 Linha %1 %2")
                           .arg(QString::number(qint64(m_request.parametros.linha)),
                                m_request.parametros.dataAbate.toString(QStringLiteral("dd-MM-yyyy")));
    return !data.cds_Relatorio.isEmpty();
}

void ChamberMap::setSignaturesVisible(bool visible)
{
    applySignatures(elements, visible);
}

void ChamberMap::setConformeParaVisible(bool visible)
{
    applyConformePara(elements, visible);
}

void ChamberMap::preview(QWidget* owner, const QString& printer)
{
    EndReadAhead end{data};
    ppRel.printerName = printer;
    ppRel.setDevice(report::Device::Screen);
    TCF_Preview7 window(owner);
    window.Execute(&ppRel);
}

report::PrintedJob ChamberMap::print(const QString& printer)
{
    EndReadAhead end{data};
    ppRel.setDevice(report::Device::Printer);
    ppRel.printerName = printer;
    ppRel.showPrintDialog = true;
    ppRel.copies = 1;
    ppRel.fromPage = ppRel.toPage = 0;
    ppRel.print();
    return ppRel.lastPrintJob();
}

report::PrintedJob ChamberMap::print(const report::PrintOptions& job)
{
    EndReadAhead end{data};
    ppRel.setDevice(report::Device::Printer);
    ppRel.printerName = job.printer;
    ppRel.showPrintDialog = false;
    ppRel.copies = job.copies;
    ppRel.fromPage = job.fromPage;
    ppRel.toPage = job.toPage;
    generateTimed(QStringLiteral("print job (until the print system took it)"),
                  [this](const report::Document& doc) { ppRel.printDocument(doc); });
    return ppRel.lastPrintJob();
}

int ChamberMap::exportPdf(const QString& fileName)
{
    EndReadAhead end{data};
    ppRel.setDevice(report::Device::Pdf);
    ppRel.textFileName = fileName;
    generateTimed(QStringLiteral("PDF"), [&](const report::Document& doc) { ppRel.exportPdf(doc, fileName); });
    const auto doc = ppRel.document();
    return doc ? doc->pageCount() : 0;
}

void ChamberMap::exportSpreadsheet(const QString& fileName)
{
    EndReadAhead end{data};
    ppRel.setDevice(report::Device::Xlsx);
    ppRel.textFileName = fileName;
    ppRel.print();
}

void ChamberMap::generateTimed(const QString& output, const std::function<void(const report::Document&)>& write)
{
    std::shared_ptr<report::Document> doc;
    {
        TimedStep layout(data.timings, QStringLiteral("layout (statements included)"));
        doc = ppRel.generate();
    }
    // The output's time is its own, not the statements' left running.
    data.encerraLeituraAntecipada();
    {
        TimedStep step(data.timings, output);
        write(*doc);
    }
    data.timings.writeIfAsked();
    data.timings.clear();
}

void ChamberMap::bindEvents()
{
    // ppRelBeforePrint
    ppRel.layout().report().beforePrint = [this] {
        loadLogoOnce(elements, m_logo);
        applyFilterTexts(elements, m_request.listaProcedenciaFiltro, m_request.listaLoteFiltro);
    };
    // ppHeaderBand2BeforePrint: the footer of the same page follows it.
    elements.ppHeaderBand2->beforePrint = [this] { applyEmissionDate(elements, m_request.imprimiDataEmissao); };
    // ppGroupHeaderBand2BeforePrint: the chamber step.
    elements.ppGroupHeaderBand2->beforePrint = [this] { data.passoCamara(m_request.parametros); };
    elements.ppGroupHeaderBand2Continuacao->beforePrint = [this] {
        report::Pipeline* p = data.ppBDEPipeline1;
        applyContinuation(elements, p->value(p->currentRow(), p->fieldIndex(QStringLiteral("CAMARA"))));
    };
    // The grid once per section, however many main rows the chamber has.
    elements.ppDetailBand3->beforePrint = [this] {
        report::Pipeline* p = data.ppBDEPipeline1;
        const int row = p->currentRow(), column = p->fieldIndex(QStringLiteral("NUMERO_CAMARA"));
        elements.ppDetailBand3->visible = isFirstRowOfChamber(p->value(row - 1, column), p->value(row, column), row);
    };
    // ppDetailBand6BeforePrint
    elements.ppDetailBand6->beforePrint = [this] {
        report::Pipeline* p = data.ppBDEPipeline2;
        applyStatusColours(elements, p->value(p->currentRow(), p->fieldIndex(QStringLiteral("GRAXARIA"))));
    };
    // ppSummaryBand4BeforePrint: the summary step.
    elements.ppSummaryBand4->beforePrint = [this] { data.passoResumo(m_request.parametros); };
    // ppSummaryBand5BeforePrint: the legend step.
    elements.ppSummaryBand5->beforePrint = [this] { data.passoLegenda(); };
}

} // namespace camara
