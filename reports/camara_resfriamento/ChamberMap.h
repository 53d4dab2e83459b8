#pragma once
// The cooling-chamber map as one object: the report ppRel with its layout,
// its dataset chains and its print-time rules bound to the band events. The
// form and the headless export both drive it the same way: open a Request,
// then send it to one output (preview, printer, PDF or spreadsheet).

#include "platform/report/BandedReport.h"
#include "platform/report/PrintSystem.h"
#include "reports/camara_resfriamento/ReportData.h"
#include "reports/camara_resfriamento/ReportLayout.h"

#include <QImage>
#include <functional>
#include <memory>

class QWidget;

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

    // The outputs of the request open() took. Each ends what was read ahead
    // for the request, however it ends; each throws on failure.
    //
    // The preview window, modal; its "Imprime" prints on `printer` (empty:
    // the system's default) through the print dialog.
    void preview(QWidget* owner, const QString& printer);
    // The printer through the print dialog; pages 0 when it was cancelled.
    report::PrintedJob print(const QString& printer);
    // The printer without a dialog: the job's printer, copies and pages.
    report::PrintedJob print(const report::PrintOptions& job);
    // A PDF file; returns the pages written.
    int exportPdf(const QString& fileName);
    // A spreadsheet file (.xlsx).
    void exportSpreadsheet(const QString& fileName);

    report::BandedReport ppRel;
    ReportData data;
    ReportElements elements;

private:
    void bindEvents();
    // Layout, then `write`, each timed apart under its step (`output` for the
    // second) for the benchmarks' account.
    void generateTimed(const QString& output, const std::function<void(const report::Document&)>& write);

    LogoLoader m_logo;
    Request m_request;
};

} // namespace camara
