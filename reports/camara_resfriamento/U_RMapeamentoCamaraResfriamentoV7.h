#pragma once
// Report form "R08 - Mapeamento de Câmaras de Resfriamento": the production
// line, the slaughter date, three optional value lists (destinations, lots,
// chambers, one value per line) with their searches, two options, and the
// request that previews, prints or exports the cooling-chamber map.

#include "forms/C_Print_Form7.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Query.h"
#include "platform/report/PrintSystem.h"

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TF_PesquisaGlobal7Report;

namespace camara {
class ChamberMap;
struct Request;
} // namespace camara
namespace data { class Connection; }
namespace report { class BandedReport; }
namespace widgets {
class DateEdit;
class LookupComboBox;
} // namespace widgets

class TF_RMapeamentoCamaraResfriamentoV7 : public TCF_Print_Form7 {
    Q_OBJECT
public:
    explicit TF_RMapeamentoCamaraResfriamentoV7(QWidget* owner = nullptr);
    ~TF_RMapeamentoCamaraResfriamentoV7() override;

    // Controls, in tab order, with their labels and search buttons.
    QLabel* Label1 = nullptr;
    widgets::LookupComboBox* DBLookupComboBoxLinha = nullptr;
    QLabel* Label2 = nullptr;
    widgets::DateEdit* cxDateEditDataAbate = nullptr;
    QLabel* lblDestino = nullptr;
    QPlainTextEdit* edtDestinos = nullptr;
    QToolButton* b_pesquisaDestino = nullptr;
    QLabel* lblDestinos = nullptr;
    QLabel* lblLote = nullptr;
    QPlainTextEdit* edtLote = nullptr;
    QToolButton* btnLote = nullptr;
    QLabel* txtLote = nullptr;
    QLabel* lblCamara = nullptr;
    QPlainTextEdit* edtCamara = nullptr;
    QToolButton* btnCamara = nullptr;
    QLabel* txtCamara = nullptr;
    QCheckBox* chkExibirConformePara = nullptr;
    QCheckBox* chkExibirAssinatura = nullptr;

    // The production-line list.
    data::Query Q_LinhaProducao;
    data::ClientDataSet cds_LinhaProducao;

    // The report and its data.
    report::BandedReport& ppRel() const;
    camara::ChamberMap& map() const { return *m_map; }

    // The search dialog the list searches open (the module's by default).
    TF_PesquisaGlobal7Report* dialogoPesquisa = nullptr;

    // The fields the report reads, as the last request left them.
    bool imprimiDataEmissao() const { return ImprimiDataEmissao; }
    qint16 filtroProcedencia() const { return filtrarProcedencia; }
    qint16 filtroLote() const { return filtrarLote; }
    QString textoFiltroProcedencia() const { return listaProcedenciaFiltro; }
    QString textoFiltroLote() const { return listaLoteFiltro; }

    // The request of "&Imprime" with a PDF file as the device, for the
    // headless export. Messages become exceptions (app::Error); returns the
    // number of pages written.
    int ExportaPDF(const QString& fileName);
    // The same request with a spreadsheet file (.xlsx) as the device.
    void ExportaPlanilha(const QString& fileName);
    // The same request on a printer, without a dialog: the job's printer
    // (empty: the module's Printer setting), copies and page range. Returns
    // what the print system took; throws app::NothingToReport for a day
    // with no map.
    report::PrintedJob Imprime(const report::PrintOptions& escolha);

public slots:
    void FormShow();
    void DBLookupComboBoxLinhaCloseUp();
    void b_pesquisaDestinoClick();
    void btnLoteClick();
    void btnCamaraClick();
    void edtDestinosExit();
    void edtLoteExit();
    void edtCamaraExit();
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;

    void LeParametroDataEmissao();
    void PreencheFiltroProcedencia();
    void PreencheFiltroLote();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Lista { Destinos, Lotes, Camaras };
    void pesquisa(Lista lista);
    void preencheChave(Lista lista);
    void atualizaRotulo(Lista lista);
    QPlainTextEdit* memo(Lista lista) const;
    // The current line's company, or none when the list has no line chosen.
    std::optional<qint64> empresaDaLinha() const;
    void avisa(const QString& text, bool warning);
    void buildControls();

    // The request the controls describe: the server's value lists filled
    // (keys 3, 4 and 1) and the options read.
    camara::Request montaPedido();
    // The map opened with that request; false when the day has no map.
    bool abreMapa();
    // The same for a request without a window: no map is app::NothingToReport.
    void abreMapaSemJanela();
    // Why the report went without the logo, once; empty when it had it.
    QString avisoLogotipo();
    void avisaLogotipoSemJanela();

    bool ImprimiDataEmissao = false;
    qint16 filtrarProcedencia = 0;
    qint16 filtrarLote = 0;
    QString listaProcedenciaFiltro;
    QString listaLoteFiltro;

    data::Connection& m_conexao;    // the module's connection, read once
    std::unique_ptr<camara::ChamberMap> m_map;
    QString m_problemaLogotipo;  // why the logo could not be read, until told
};
