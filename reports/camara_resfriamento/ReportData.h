#pragma once
// The report's six dataset chains (query, in-memory dataset, pipeline) and
// the data steps the report runs while it prints: the chamber step, the
// summary step and the legend step with PreencheLegendas.

#include "platform/data/ClientDataSet.h"
#include "platform/data/Query.h"
#include "platform/data/ReadAhead.h"
#include "platform/reportdata/DataSetPipeline.h"
#include "reports/camara_resfriamento/Timings.h"

#include <QDate>
#include <QString>
#include <memory>

namespace data { class Connection; }
namespace report { class Layout; }

namespace camara {

// What a request chose: the values the statements are run with.
struct Parametros {
    double linha = 0;               // ID_LINHA_PRODUCAO
    QDate dataAbate;                // null: no date chosen
    int filtrarProcedencia = 0;     // 1 when the destination list has values
    int filtrarLote = 0;            // 1 when the lot list has values
};

class ReportData {
public:
    // The pipelines are created in (and owned by) the layout.
    ReportData(data::Connection& connection, report::Layout& layout);
    ~ReportData();
    ReportData(const ReportData&) = delete;
    ReportData& operator=(const ReportData&) = delete;

    // The request: cds_Relatorio reopened with the chosen values.
    void abreRelatorio(const Parametros& p);
    // Chamber step: cds_lotes and cds_classificado for the current main row.
    void passoCamara(const Parametros& p);
    // Summary step: cds_Resumo for the request's line and date.
    void passoResumo(const Parametros& p);
    // Legend step: keys 5 and 6 from the summary, then both legends reopened.
    void passoLegenda();
    // Keys 5 (destination codes) and 6 (anomaly codes) from cds_Resumo.
    void PreencheLegendas();
    // The request is over: the statements run ahead and not used are dropped.
    void encerraLeituraAntecipada();
    // The request's statements being run ahead; null when none are.
    data::ReadAhead* leituraAntecipada() const { return m_leitura.get(); }

    data::Query Q_Relatorio, Q_Classificado, Q_Legenda, Q_Resumo, Q_Lotes, Q_LegendaAnomallias;
    data::ClientDataSet cds_Relatorio, cds_classificado, cds_Legenda, cds_Resumo, cds_lotes, cds_LegendaAnomalias;
    report::DataSetPipeline* ppBDEPipeline1 = nullptr;
    report::DataSetPipeline* ppBDEPipeline2 = nullptr;
    report::DataSetPipeline* ppBDEPipeline3 = nullptr;
    report::DataSetPipeline* ppBDEPipeline4 = nullptr;
    report::DataSetPipeline* ppBDEPipeline5 = nullptr;
    report::DataSetPipeline* ppBDEPipeline6 = nullptr;

    // Statements run, by kind, with their time (benchmarks).
    Timings timings;

private:
    data::Connection& m_connection;
    // The summary opened so far, and the one the legends were built from: a band
    // laid out again (kept together on the next page) does not rebuild them.
    int m_resumosAbertos = 0;
    int m_legendasDoResumo = -1;
    void reabre(data::ClientDataSet& cds, data::Query& q, const Parametros& p, const QVariant& camara, const char* kind);
    void reabre(data::ClientDataSet& cds, const char* kind);

    // The chamber and summary statements of the request being opened, run
    // ahead on a second session: the summary first, started while this
    // session reads the chambers' list, then the chambers of that list from
    // the last while the report takes them from the first.
    void iniciaLeituraAntecipada(const Parametros& p);
    void antecipaCamaras(const Parametros& p);
    std::unique_ptr<data::ReadAhead> m_leitura;
};

} // namespace camara
