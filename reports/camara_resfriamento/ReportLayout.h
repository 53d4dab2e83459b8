#pragma once
// The layout of ppRel, the cooling-chamber map: one function per band, grid
// columns as tables. What the print-time rules change is handed back as
// references, so no rule looks a name up while the report prints.

namespace report {
class Band;
class BandedReport;
class Element;
} // namespace report

namespace camara {

class ReportData;

struct ReportElements {
    report::Element* ppImage2 = nullptr;
    report::Element* pplblProcedencia = nullptr;
    report::Element* pplblLote = nullptr;
    report::Element* ppLabel40 = nullptr;              // "Emissão:"
    report::Element* ppSystemVariable2 = nullptr;      // print date and time
    report::Element* ppShape45 = nullptr;              // "Conforme Para" cell of a carcass row
    report::Element* ppDBText4 = nullptr;              // its status text
    report::Element* ppRegionAssinatura = nullptr;
    report::Element* ppRegionConformePara = nullptr;
    report::Element* ppRegionDadosConformePara = nullptr;
    report::Element* ppRegionTotalPorLote = nullptr;
    report::Element* ppRegionResumoConformePara = nullptr;
    report::Element* ppRegionResumoDadosConformePara = nullptr;
    report::Element* ppRegionResumoTotalConformePara = nullptr;
    report::Band* ppHeaderBand2 = nullptr;
    report::Band* ppGroupHeaderBand2 = nullptr;
    report::Band* ppGroupHeaderBand2Continuacao = nullptr; // on a chamber's further pages
    report::Element* ppLabelCamaraContinuacao = nullptr;   // "<CAMARA> (continuação)"
    report::Band* ppDetailBand3 = nullptr;             // the chamber's carcass grid
    report::Band* ppDetailBand6 = nullptr;
    report::Band* ppSummaryBand4 = nullptr;
    report::Band* ppSummaryBand5 = nullptr;
};

// Lays ppRel out over the data's pipelines. Events are left unbound.
ReportElements buildLayout(report::BandedReport& ppRel, const ReportData& data);

} // namespace camara
