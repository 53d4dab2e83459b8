#include "reports/camara_resfriamento/ReportData.h"

#include "db/ClausulaIn.h"
#include "platform/app/ModulePlatform.h"
#include "platform/data/Connection.h"
#include "platform/report/Layout.h"
#include "reports/camara_resfriamento/Statements.h"
#include "reports/camara_resfriamento/ValueLists.h"

#include <QSet>

namespace camara {

namespace {

void vincula(data::Query& q, const Parametros& p, const QVariant& camara)
{
    if (camara.isValid())
        q.paramByName(QStringLiteral("ID_CAMARA")).setAsFloat(camara.toDouble());
    q.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(p.linha);
    if (p.dataAbate.isValid())
        q.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(p.dataAbate);
    else
        q.paramByName(QStringLiteral("DATA_ABATE")).setNull(data::FieldType::Date);
    q.paramByName(QStringLiteral("filtrarProcedencia")).setAsFloat(p.filtrarProcedencia);
    q.paramByName(QStringLiteral("filtrarLote")).setAsFloat(p.filtrarLote);
}

// A statement run ahead by what it is run with: a result is taken only for
// the very values the report binds.
QString chaveDaLeitura(const char* kind, const Parametros& p, const QVariant& camara)
{
    return QStringLiteral("%1/%2/%3/%4/%5/%6")
        .arg(QLatin1String(kind), QString::number(p.linha, 'g', 17),
             camara.isValid() ? QString::number(camara.toDouble(), 'g', 17) : QStringLiteral("-"),
             p.dataAbate.toString(Qt::ISODate))
        .arg(p.filtrarProcedencia)
        .arg(p.filtrarLote);
}

// The statement of `origem` with the values the report would bind.
data::AheadStatement adiante(const data::Query& origem, const char* kind, const Parametros& p, const QVariant& camara)
{
    data::Query q(nullptr);
    q.setSql(origem.sql());
    vincula(q, p, camara);
    return data::AheadStatement{chaveDaLeitura(kind, p, camara), q.sql(), q.params()};
}

void liga(data::ClientDataSet& cds, data::Query& q, const char* provider, const QString& sql)
{
    q.setSql(sql);
    cds.setQuery(&q);
    cds.providerName = QString::fromLatin1(provider);
}

} // namespace

ReportData::ReportData(data::Connection& connection, report::Layout& layout)
    : Q_Relatorio(&connection), Q_Classificado(&connection), Q_Legenda(&connection), Q_Resumo(&connection),
      Q_Lotes(&connection), Q_LegendaAnomallias(&connection), m_connection(connection)
{
    liga(cds_Relatorio, Q_Relatorio, "dsp_Relatorio", sql::relatorio());
    liga(cds_classificado, Q_Classificado, "dsp_classificado", sql::classificado());
    liga(cds_Legenda, Q_Legenda, "dsp_Legenda", sql::legenda());
    liga(cds_Resumo, Q_Resumo, "dsp_resumo", sql::resumo());
    liga(cds_lotes, Q_Lotes, "Dsp_Lotes", sql::lotes());
    liga(cds_LegendaAnomalias, Q_LegendaAnomallias, "dsp_LegendaAnomallias", sql::legendaAnomalias());
    ppBDEPipeline1 = layout.addPipeline<report::DataSetPipeline>(QStringLiteral("BDEPipeline1"), &cds_Relatorio);
    ppBDEPipeline2 = layout.addPipeline<report::DataSetPipeline>(QStringLiteral("BDEPipeline2"), &cds_classificado);
    ppBDEPipeline3 = layout.addPipeline<report::DataSetPipeline>(QStringLiteral("BDEPipeline3"), &cds_Legenda);
    ppBDEPipeline4 = layout.addPipeline<report::DataSetPipeline>(QStringLiteral("BDEPipeline4"), &cds_Resumo);
    ppBDEPipeline5 = layout.addPipeline<report::DataSetPipeline>(QStringLiteral("BDEPipeline5"), &cds_lotes);
    ppBDEPipeline6 = layout.addPipeline<report::DataSetPipeline>(QStringLiteral("BDEPipeline6"), &cds_LegendaAnomalias);
}

ReportData::~ReportData() = default;

void ReportData::reabre(data::ClientDataSet& cds, const char* kind)
{
    cds.close();
    TimedStep step(timings, QString::fromLatin1(kind));
    cds.open();
}

void ReportData::reabre(data::ClientDataSet& cds, data::Query& q, const Parametros& p, const QVariant& camara, const char* kind)
{
    cds.close();
    vincula(q, p, camara);
    if (m_leitura) {
        std::optional<data::AheadResult> r;
        {
            TimedStep step(timings, QStringLiteral("second session hand-over"));
            r = m_leitura->take(chaveDaLeitura(kind, p, camara));
        }
        if (r) {
            timings.add(QString::fromLatin1(kind) + QStringLiteral(" (second session)"), r->nanoseconds);
            cds.loadRows(r->fieldDefs, std::move(r->rows));
            return;
        }
    }
    TimedStep step(timings, QString::fromLatin1(kind));
    cds.open();
}

void ReportData::iniciaLeituraAntecipada(const Parametros& p)
{
    if (!app::readAheadOnSecondSession() || !data::ReadAhead::worthwhile())
        return;
    // The worker starts with the summary, the longest statement and the one
    // the report needs last, so it is ready when the report gets there.
    std::vector<data::AheadStatement> statements;
    statements.push_back(adiante(Q_Resumo, "Q_Resumo", p, {}));
    // The lists the statements read (keys 1, 3 and 4) belong to this session.
    const std::vector<db::ClauseRow> listas = db::readClauseRows(m_connection);
    m_leitura = std::make_unique<data::ReadAhead>(
        m_connection.sessionLikeThis(), [listas](data::Connection& c) { db::writeClauseRows(c, listas); }, std::move(statements),
        data::ReadAhead::More::Later);
}

void ReportData::antecipaCamaras(const Parametros& p)
{
    if (!m_leitura)
        return;
    if (cds_Relatorio.isEmpty()) {
        encerraLeituraAntecipada();   // no map: no summary either
        return;
    }
    // The sections from the last backwards, while the report runs them from the first.
    const int colunaLinha = cds_Relatorio.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).index();
    const int colunaCamara = cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA")).index();
    std::vector<std::pair<Parametros, QVariant>> secoes;
    QSet<QString> vistas;
    for (int row = 0; row < cds_Relatorio.recordCount(); ++row) {
        Parametros daCamara = p;
        daCamara.linha = cds_Relatorio.value(row, colunaLinha).toDouble();
        const QVariant camara = cds_Relatorio.value(row, colunaCamara);
        const QString secao = chaveDaLeitura("", daCamara, camara);
        if (!vistas.contains(secao)) {
            vistas.insert(secao);
            secoes.emplace_back(daCamara, camara);
        }
    }
    std::vector<data::AheadStatement> statements;
    for (auto it = secoes.rbegin(); it != secoes.rend(); ++it) {
        statements.push_back(adiante(Q_Classificado, "Q_Classificado", it->first, it->second));
        statements.push_back(adiante(Q_Lotes, "Q_Lotes", it->first, it->second));
    }
    m_leitura->append(std::move(statements));
}

void ReportData::encerraLeituraAntecipada()
{
    m_leitura.reset();
}

void ReportData::abreRelatorio(const Parametros& p)
{
    encerraLeituraAntecipada();
    iniciaLeituraAntecipada(p);
    reabre(cds_Relatorio, Q_Relatorio, p, {}, "Q_Relatorio");
    antecipaCamaras(p);
}

void ReportData::passoCamara(const Parametros& p)
{
    // The section's line, and the slaughter date of the request: a chamber
    // whose first main row is a lot opened the day before (its DATA_ABATE)
    // would otherwise list that day's carcasses instead of the chosen day's.
    Parametros daCamara = p;
    daCamara.linha = cds_Relatorio.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
    const QVariant camara = cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA")).value();
    reabre(cds_lotes, Q_Lotes, daCamara, camara, "Q_Lotes");
    reabre(cds_classificado, Q_Classificado, daCamara, camara, "Q_Classificado");
}

void ReportData::passoResumo(const Parametros& p)
{
    reabre(cds_Resumo, Q_Resumo, p, {}, "Q_Resumo");
    ++m_resumosAbertos;
}

void ReportData::PreencheLegendas()
{
    TimedStep step(timings, QStringLiteral("PreencheLegendas"));
    db::LimpaClausulaIn(m_connection, 5);
    db::LimpaClausulaIn(m_connection, 6);
    const data::Field& destino = cds_Resumo.fieldByName(QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"));
    const data::Field& anomalias = cds_Resumo.fieldByName(QStringLiteral("ANOMALIAS"));
    // Each code once: the legends read the keys through IN, and a summary of
    // thousands of rows repeats a few dozen codes.
    QSet<QString> destinos;
    QSet<qint32> codigos;
    for (cds_Resumo.first(); !cds_Resumo.eof(); cds_Resumo.next()) {
        const QString sigla = destino.asString();
        if (!destinos.contains(sigla)) {
            destinos.insert(sigla);
            db::InsereClausulaIn(m_connection, 5, db::Variante::unicodeString(sigla));
        }
        if (anomalias.isNull())
            continue;
        for (qint32 codigo : codigosDeAnomalia(anomalias.asString())) {
            if (codigos.contains(codigo))
                continue;
            codigos.insert(codigo);
            // A code the table refuses is left out of the legend, not the report.
            try {
                db::InsereClausulaIn(m_connection, 6, db::Variante::integer(codigo));
            } catch (const std::exception&) {
            }
        }
    }
}

void ReportData::passoLegenda()
{
    if (m_legendasDoResumo == m_resumosAbertos)
        return;
    PreencheLegendas();
    reabre(cds_Legenda, "Q_Legenda");
    reabre(cds_LegendaAnomalias, "Q_LegendaAnomallias");
    m_legendasDoResumo = m_resumosAbertos;
}

} // namespace camara
