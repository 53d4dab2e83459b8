#pragma once
// Every statement the cooling-chamber map sends, written once as Oracle SQL
// that the embedded engine runs unchanged. The report's statements are fixed
// texts; only the three search statements are built at run time, from a
// company code read from the database and a date (never from typed text).

#include <QDate>
#include <QString>
#include <QStringList>

namespace camara::sql {

// Q_LinhaProducao: active slaughter lines of the companies the user may see,
// the session company's first.
QString linhasProducao();
// LeParametroDataEmissao: whether the line's company prints the emission date.
QString parametroDataEmissao();

// Search statements for the multi-select dialog (first column SEL).
QString pesquisaDestino();
// The date is pasted as a quoted literal in the module's date format; a null
// date becomes '' (NULL on Oracle), which no opening record matches.
QString pesquisaCamara(qint64 codigoEmpresa, const QDate& dataAbate);
QString pesquisaLote(qint64 codigoEmpresa, const QDate& dataAbate);

// The report's six statements.
QString relatorio();          // Q_Relatorio: one row per chamber section
QString classificado();       // Q_Classificado: the sides of one chamber
QString lotes();              // Q_Lotes: the lots of one chamber
QString resumo();             // Q_Resumo: the summary per chamber and destination
QString legenda();            // Q_Legenda: destination codes of the summary (key 5)
QString legendaAnomalias();   // Q_LegendaAnomallias: anomaly codes of the summary (key 6)

// A statement by name, and every statement the module can send, for listings.
struct Named {
    QString name;
    QString text;
};
QList<Named> todas();

} // namespace camara::sql
