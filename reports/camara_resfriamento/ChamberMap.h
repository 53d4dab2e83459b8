#pragma once
// The cooling-chamber map as one object: the report ppRel with its layout,
// its dataset chains and its print-time rules bound to the band events. The
// form and the headless export both drive it through a Request.

#include "platform/report/BandedReport.h"
#include "reports/camara_resfriamento/ReportData.h"
#include "reports/camara_resfriamento/ReportLayout.h"

#include <QImage>
#include <functional>
#include <memory>

namespace camara {

// What a request hands to the report; the rules read it while it prints.
struct Request {
    Parametros parametros;
    QString listaProcedenciaFiltro = QStringLiteral("<Todas>");
    QString listaLoteFiltro = QStringLiteral("<Todas>");
    bool imprimiDataEmissao = false;
};

class ChamberMap {
public:
    using LogoLoader = std::function<std::unique_ptr<QImage>()>;
    // `logo` gives the current company's logo (or none); it is asked once.
    ChamberMap(data::Connection& connection, LogoLoader logo);
    ChamberMap(const ChamberMap&) = delete;
    ChamberMap& operator=(const ChamberMap&) = delete;

    // Takes the request and opens cds_Relatorio with it; false when empty.
    bool open(const Request& request);
    const Request& request() const { return m_request; }

    void setSignaturesVisible(bool visible);
    void setConformeParaVisible(bool visible);

    report::BandedReport ppRel;
    ReportData data;
    ReportElements elements;

private:
    void bindEvents();

    LogoLoader m_logo;
    Request m_request;
};

} // namespace camara
