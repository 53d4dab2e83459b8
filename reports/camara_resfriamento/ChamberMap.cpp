#include "reports/camara_resfriamento/ChamberMap.h"

#include "platform/report/Pipeline.h"
#include "reports/camara_resfriamento/PrintRules.h"

namespace camara {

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
