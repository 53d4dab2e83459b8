#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"

#include "db/ClausulaIn.h"
#include "db/LogotipoEmpresa.h"
#include "forms/U_Preview7.h"
#include "global/DialogosPesquisa.h"
#include "global/U_Global_Library.h"
#include "platform/app/Error.h"
#include "platform/app/MessageBox.h"
#include "platform/app/ModuleSettings.h"
#include "platform/data/Connection.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FormFont.h"
#include "platform/app/ErrorDisplay.h"
#include "platform/widgets/LookupComboBox.h"
#include "reports/camara_resfriamento/ChamberMap.h"
#include "reports/camara_resfriamento/Statements.h"
#include "reports/camara_resfriamento/ValueLists.h"
#include "search/C_PesquisaGlobal7Report.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <utility>

namespace {

const QString kSemDados = QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! ");

// The search buttons' glyph: a small magnifier, 11 x 12. Drawn once: the
// style caches what it derives from an icon under the icon's identity, and a
// new drawing for each form would add to that cache every time.
QIcon searchGlyph()
{
    static const QIcon drawn = [] {
        QPixmap pm(11, 12);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 128), 1.4));
        p.drawEllipse(QRectF(0.8, 0.8, 6.4, 6.4));
        p.setPen(QPen(QColor(0, 0, 128), 2.0));
        p.drawLine(QPointF(6.4, 7.0), QPointF(10.0, 11.0));
        p.end();
        return QIcon(pm);
    }();
    return drawn;
}


} // namespace

TF_RMapeamentoCamaraResfriamentoV7::TF_RMapeamentoCamaraResfriamentoV7(QWidget* owner)
    : TCF_Print_Form7(owner), Q_LinhaProducao(&conexaoGlobal()), m_conexao(conexaoGlobal())
{
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV7"));
    setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    setClientSize(508, 435);
    dialogoPesquisa = F_PesquisaGlobal7Report;

    Q_LinhaProducao.setSql(camara::sql::linhasProducao());
    cds_LinhaProducao.setQuery(&Q_LinhaProducao);
    cds_LinhaProducao.providerName = QStringLiteral("dsp_LinhaProducao");

    m_map = std::make_unique<camara::ChamberMap>(m_conexao, [this] { return db::CarregaLogotipoEmpresa(m_conexao, &m_problemaLogotipo); });
    buildControls();
}

TF_RMapeamentoCamaraResfriamentoV7::~TF_RMapeamentoCamaraResfriamentoV7()
{
    // The controls outlive the datasets they list; nothing may reach back now.
    disconnect(DBLookupComboBoxLinha, nullptr, this, nullptr);
}

report::BandedReport& TF_RMapeamentoCamaraResfriamentoV7::ppRel() const
{
    return m_map->ppRel;
}

void TF_RMapeamentoCamaraResfriamentoV7::buildControls()
{
    auto label = [this](const char* name, const QString& text, const QRect& geometry, Qt::Alignment align) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        // A right-aligned caption sizes itself to its text and keeps its right
        // edge, so a wider face than the form was drawn with never cuts it.
        QRect g = geometry;
        if (align & Qt::AlignRight)
            g.setLeft(std::min(g.left(), g.right() + 1 - l->sizeHint().width()));
        l->setGeometry(g);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    auto caption = [this](const char* name, const QRect& geometry) {
        auto* l = new QLabel(QStringLiteral("<Todas>"), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        l->setFont(widgets::formFont(true));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
        l->setPalette(pal);
        return l;
    };
    auto memo = [this](const char* name, const QRect& geometry) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QString::fromLatin1(name));
        m->setGeometry(geometry);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->setTabChangesFocus(true);
        // Its keys and focus reach eventFilter through the form's key preview,
        // which watches the whole application: a filter of its own would see
        // every key twice.
        return m;
    };
    const QIcon glyph = searchGlyph();
    auto search = [this, &glyph](const char* name, const QRect& geometry, void (TF_RMapeamentoCamaraResfriamentoV7::*handler)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        b->setAutoRaise(true);
        b->setIcon(glyph);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QStringLiteral("Pesquisar (F3)"));
        connect(b, &QToolButton::clicked, this, [this, handler] { app::runGuarded([&] { (this->*handler)(); }, this); });
        return b;
    };

    Label1 = label("Label1", QStringLiteral("Linha Produção"), QRect(36, 77, 75, 13), Qt::AlignRight);
    DBLookupComboBoxLinha = new widgets::LookupComboBox(this);
    DBLookupComboBoxLinha->setObjectName(QStringLiteral("DBLookupComboBoxLinha"));
    DBLookupComboBoxLinha->setGeometry(115, 74, 353, 21);
    DBLookupComboBoxLinha->setListSource(&cds_LinhaProducao, QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DESCRICAO"));
    connect(DBLookupComboBoxLinha, &widgets::LookupComboBox::closeUp, this,
            [this] { app::runGuarded([this] { DBLookupComboBoxLinhaCloseUp(); }, this); });

    Label2 = label("Label2", QStringLiteral("Data do Abate"), QRect(42, 104, 69, 13), Qt::AlignRight);
    cxDateEditDataAbate = new widgets::DateEdit(this);
    cxDateEditDataAbate->setObjectName(QStringLiteral("cxDateEditDataAbate"));
    cxDateEditDataAbate->setGeometry(115, 100, 105, 21);

    lblDestino = label("lblDestino", QStringLiteral("Habilitação"), QRect(58, 126, 53, 13), Qt::AlignRight);
    edtDestinos = memo("edtDestinos", QRect(115, 126, 81, 72));
    b_pesquisaDestino = search("b_pesquisaDestino", QRect(198, 126, 23, 22), &TF_RMapeamentoCamaraResfriamentoV7::b_pesquisaDestinoClick);
    lblDestinos = caption("lblDestinos", QRect(223, 129, 50, 13));

    lblLote = label("lblLote", QStringLiteral("Lote"), QRect(90, 204, 21, 13), Qt::AlignRight);
    edtLote = memo("edtLote", QRect(115, 203, 81, 72));
    btnLote = search("btnLote", QRect(198, 203, 23, 23), &TF_RMapeamentoCamaraResfriamentoV7::btnLoteClick);
    txtLote = caption("txtLote", QRect(223, 206, 50, 13));

    lblCamara = label("lblCamara", QStringLiteral("Câmara"), QRect(75, 281, 36, 13), Qt::AlignRight);
    edtCamara = memo("edtCamara", QRect(115, 280, 81, 72));
    btnCamara = search("btnCamara", QRect(199, 280, 23, 23), &TF_RMapeamentoCamaraResfriamentoV7::btnCamaraClick);
    txtCamara = caption("txtCamara", QRect(223, 283, 50, 13));

    chkExibirConformePara = new QCheckBox(QStringLiteral("Exibir Conforme Para"), this);
    chkExibirConformePara->setObjectName(QStringLiteral("chkExibirConformePara"));
    chkExibirConformePara->setGeometry(115, 366, 141, 17);
    chkExibirConformePara->setChecked(true);
    chkExibirAssinatura = new QCheckBox(QStringLiteral("Exibir Assinaturas"), this);
    chkExibirAssinatura->setObjectName(QStringLiteral("chkExibirAssinatura"));
    chkExibirAssinatura->setGeometry(115, 391, 121, 17);

    setTabOrder(DBLookupComboBoxLinha, cxDateEditDataAbate);
    setTabOrder(cxDateEditDataAbate, edtDestinos);
    setTabOrder(edtDestinos, edtLote);
    setTabOrder(edtLote, edtCamara);
    setTabOrder(edtCamara, chkExibirConformePara);
    setTabOrder(chkExibirConformePara, chkExibirAssinatura);
}

void TF_RMapeamentoCamaraResfriamentoV7::showEvent(QShowEvent* event)
{
    TCF_Print_Form7::showEvent(event);
    if (!event->spontaneous())
        app::runGuarded([this] { FormShow(); }, this);
}

void TF_RMapeamentoCamaraResfriamentoV7::FormShow()
{
    cxDateEditDataAbate->setDate(QDate::currentDate());
    cds_LinhaProducao.open();
    // The first row: the session company's first line when it has one.
    DBLookupComboBoxLinha->setKeyValue(cds_LinhaProducao.isEmpty()
                                           ? QVariant()
                                           : QVariant(cds_LinhaProducao.value(0, cds_LinhaProducao.fieldByName(
                                                                                     QStringLiteral("ID_LINHA_PRODUCAO")).index()).toDouble()));
    LeParametroDataEmissao();
}

void TF_RMapeamentoCamaraResfriamentoV7::DBLookupComboBoxLinhaCloseUp()
{
    LeParametroDataEmissao();
}

std::optional<qint64> TF_RMapeamentoCamaraResfriamentoV7::empresaDaLinha() const
{
    if (!DBLookupComboBoxLinha->keyValue().isValid() || !cds_LinhaProducao.isActive() || cds_LinhaProducao.isEmpty())
        return std::nullopt;
    return qint64(cds_LinhaProducao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
}

void TF_RMapeamentoCamaraResfriamentoV7::LeParametroDataEmissao()
{
    data::Query q(&m_conexao);
    q.setSql(camara::sql::parametroDataEmissao());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(double(empresaDaLinha().value_or(0)));
    q.open();
    ImprimiDataEmissao = !q.rows().empty() && !q.rows()[0][0].isNull() && q.rows()[0][0].toDouble() == 1;
}

QPlainTextEdit* TF_RMapeamentoCamaraResfriamentoV7::memo(Lista lista) const
{
    switch (lista) {
    case Lista::Destinos: return edtDestinos;
    case Lista::Lotes: return edtLote;
    case Lista::Camaras: return edtCamara;
    }
    return nullptr;
}

// Key 3 takes destination texts; keys 4 and 1 whole numbers.
void TF_RMapeamentoCamaraResfriamentoV7::preencheChave(Lista lista)
{
    const int chave = lista == Lista::Destinos ? 3 : lista == Lista::Lotes ? 4 : 1;
    db::LimpaClausulaIn(m_conexao, chave);
    for (const QString& linha : camara::linhasDaLista(memo(lista)->toPlainText())) {
        if (lista == Lista::Destinos)
            db::InsereClausulaIn(m_conexao, chave, db::Variante::unicodeString(linha));
        else
            db::InsereClausulaIn(m_conexao, chave, db::Variante::integer(camara::inteiroEstrito(linha)));
    }
}

void TF_RMapeamentoCamaraResfriamentoV7::avisa(const QString& text, bool warning)
{
    if (warning)
        app::showWarning(text, this);
    else
        app::showInformation(text, this);
}

void TF_RMapeamentoCamaraResfriamentoV7::pesquisa(Lista lista)
{
    if (lista == Lista::Lotes && !cxDateEditDataAbate->date().isValid()) {
        avisa(QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. "), true);
        return;
    }
    std::optional<qint64> empresa;
    if (lista != Lista::Destinos) {
        empresa = empresaDaLinha();
        if (!empresa) {
            avisa(lista == Lista::Lotes ? QStringLiteral("Atenção! Informe a Linha Produção antes de informar o Lote. ")
                                        : QStringLiteral("Atenção! Informe a Linha Produção antes de informar a Câmara. "),
                  true);
            return;
        }
    }
    preencheChave(lista);
    const QDate data = cxDateEditDataAbate->date();
    const QString sql = lista == Lista::Destinos ? camara::sql::pesquisaDestino()
                        : lista == Lista::Lotes  ? camara::sql::pesquisaLote(*empresa, data)
                                                 : camara::sql::pesquisaCamara(*empresa, data);
    if (!dialogoPesquisa)
        throw app::Error(QStringLiteral("O diálogo de pesquisa não está disponível."));
    dialogoPesquisa->parametrosPesquisa.Sql = sql;
    dialogoPesquisa->parametrosPesquisa.utilizaMultiplasSelecao = true;
    if (lista == Lista::Camaras) {
        // The list lacks what is listed already: say which case an empty one is.
        const QString dia = data.toString(QStringLiteral("dd/MM/yyyy"));
        dialogoPesquisa->parametrosPesquisa.mensagemSemRegistros =
            camara::linhasDaLista(edtCamara->toPlainText()).isEmpty()
                ? QStringLiteral("Nenhuma câmara foi aberta em %1.").arg(dia)
                : QStringLiteral("Nenhuma outra câmara foi aberta em %1.").arg(dia);
    }
    std::unique_ptr<QStringList> escolhidos = dialogoPesquisa->Open();
    if (!escolhidos)
        return;
    QPlainTextEdit* m = memo(lista);
    QString texto = m->toPlainText();
    for (const QString& v : *escolhidos) {
        if (!texto.isEmpty() && !texto.endsWith(QLatin1Char('\n')))
            texto += QLatin1Char('\n');
        texto += v;
    }
    m->setPlainText(texto);
    m->setFocus(Qt::OtherFocusReason);
    atualizaRotulo(lista);
}

void TF_RMapeamentoCamaraResfriamentoV7::b_pesquisaDestinoClick() { pesquisa(Lista::Destinos); }
void TF_RMapeamentoCamaraResfriamentoV7::btnLoteClick() { pesquisa(Lista::Lotes); }
void TF_RMapeamentoCamaraResfriamentoV7::btnCamaraClick() { pesquisa(Lista::Camaras); }

void TF_RMapeamentoCamaraResfriamentoV7::atualizaRotulo(Lista lista)
{
    QLabel* rotulo = lista == Lista::Destinos ? lblDestinos : lista == Lista::Lotes ? txtLote : txtCamara;
    const QString vazio = lista == Lista::Lotes ? QStringLiteral("<Todos>") : QStringLiteral("<Todas>");
    rotulo->setText(memo(lista)->toPlainText().trimmed().isEmpty() ? vazio : QString());
}

void TF_RMapeamentoCamaraResfriamentoV7::edtDestinosExit() { atualizaRotulo(Lista::Destinos); }
void TF_RMapeamentoCamaraResfriamentoV7::edtLoteExit() { atualizaRotulo(Lista::Lotes); }
void TF_RMapeamentoCamaraResfriamentoV7::edtCamaraExit() { atualizaRotulo(Lista::Camaras); }

bool TF_RMapeamentoCamaraResfriamentoV7::eventFilter(QObject* watched, QEvent* event)
{
    for (Lista lista : {Lista::Destinos, Lista::Lotes, Lista::Camaras}) {
        if (watched != memo(lista))
            continue;
        if (event->type() == QEvent::FocusOut) {
            atualizaRotulo(lista);
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F3) {
                // The search's modal loop runs after the key, not inside its delivery.
                QMetaObject::invokeMethod(
                    this, [this, lista] { app::runGuarded([&] { pesquisa(lista); }, this); }, Qt::QueuedConnection);
                return true;
            } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
                // Enter moves on; Ctrl+Enter starts the next value's line.
                memo(lista)->insertPlainText(QStringLiteral("\n"));
                return true;
            }
        }
    }
    return TCF_Print_Form7::eventFilter(watched, event);
}

void TF_RMapeamentoCamaraResfriamentoV7::PreencheFiltroProcedencia()
{
    db::LimpaClausulaIn(m_conexao, 3);
    filtrarProcedencia = 0;
    listaProcedenciaFiltro.clear();
    const QStringList linhas = camara::linhasDaLista(edtDestinos->toPlainText());
    for (const QString& linha : linhas) {
        db::InsereClausulaIn(m_conexao, 3, db::Variante::unicodeString(linha));
        filtrarProcedencia = 1;
    }
    listaProcedenciaFiltro = camara::textoDoFiltro(linhas);
}

void TF_RMapeamentoCamaraResfriamentoV7::PreencheFiltroLote()
{
    db::LimpaClausulaIn(m_conexao, 4);
    filtrarLote = 0;
    listaLoteFiltro.clear();
    QStringList inseridas;
    for (const QString& linha : camara::linhasDaLista(edtLote->toPlainText())) {
        db::InsereClausulaIn(m_conexao, 4, db::Variante::integer(camara::inteiroEstrito(linha)));
        filtrarLote = 1;
        inseridas << linha;
    }
    listaLoteFiltro = camara::textoDoFiltro(inseridas);
}

camara::Request TF_RMapeamentoCamaraResfriamentoV7::montaPedido()
{
    PreencheFiltroProcedencia();
    PreencheFiltroLote();
    db::LimpaClausulaIn(m_conexao, 1);
    for (const QString& linha : camara::linhasDaLista(edtCamara->toPlainText()))
        db::InsereClausulaIn(m_conexao, 1, db::Variante::integer(camara::inteiroEstrito(linha)));

    camara::Request request;
    request.parametros.linha = DBLookupComboBoxLinha->keyValue().toDouble();
    request.parametros.dataAbate = cxDateEditDataAbate->date();
    request.parametros.filtrarProcedencia = filtrarProcedencia;
    request.parametros.filtrarLote = filtrarLote;
    request.listaProcedenciaFiltro = listaProcedenciaFiltro;
    request.listaLoteFiltro = listaLoteFiltro;
    request.imprimiDataEmissao = ImprimiDataEmissao;
    return request;
}

bool TF_RMapeamentoCamaraResfriamentoV7::abreMapa()
{
    m_map->setSignaturesVisible(chkExibirAssinatura->isChecked());
    if (!m_map->open(montaPedido()))
        return false;
    m_map->setConformeParaVisible(chkExibirConformePara->isChecked());
    return true;
}

void TF_RMapeamentoCamaraResfriamentoV7::abreMapaSemJanela()
{
    if (!abreMapa())
        throw app::NothingToReport(kSemDados);
}

// The logo is decoration: the report went without it; say why, once.
QString TF_RMapeamentoCamaraResfriamentoV7::avisoLogotipo()
{
    if (m_problemaLogotipo.isEmpty())
        return QString();
    return std::exchange(m_problemaLogotipo, QString()) + QStringLiteral(" O relatório saiu sem ele.");
}

void TF_RMapeamentoCamaraResfriamentoV7::avisaLogotipoSemJanela()
{
    if (const QString texto = avisoLogotipo(); !texto.isEmpty())
        qWarning("%s", qPrintable(texto));
}

void TF_RMapeamentoCamaraResfriamentoV7::B_VisualizaClick(QObject* Sender)
{
    TCF_Print_Form7::B_VisualizaClick(Sender);
    if (!abreMapa()) {
        avisa(kSemDados, false);
        return;
    }
    // The preview's "Imprime" prints on the configured printer too.
    m_map->preview(this, app::ModuleSettings::load().printer);
    if (const QString texto = avisoLogotipo(); !texto.isEmpty())
        avisa(texto, true);
}

void TF_RMapeamentoCamaraResfriamentoV7::B_ImprimeClick(QObject* Sender)
{
    TCF_Print_Form7::B_ImprimeClick(Sender);
    if (!abreMapa()) {
        avisa(kSemDados, false);
        return;
    }
    const report::PrintedJob job = m_map->print(app::ModuleSettings::load().printer);
    // Accepted by a stopped queue: the job waits there; the user must know.
    if (const QString held = job.warning(); !held.isEmpty())
        avisa(held, true);
    if (const QString texto = avisoLogotipo(); !texto.isEmpty())
        avisa(texto, true);
}

int TF_RMapeamentoCamaraResfriamentoV7::ExportaPDF(const QString& fileName)
{
    if (fileName.isEmpty())
        throw app::Error(QStringLiteral("Nenhum nome de arquivo PDF foi informado."));
    abreMapaSemJanela();
    const int pages = m_map->exportPdf(fileName);
    avisaLogotipoSemJanela();
    return pages;
}

void TF_RMapeamentoCamaraResfriamentoV7::ExportaPlanilha(const QString& fileName)
{
    if (fileName.isEmpty())
        throw app::Error(QStringLiteral("Nenhum nome de arquivo de planilha foi informado."));
    abreMapaSemJanela();
    m_map->exportSpreadsheet(fileName);
    avisaLogotipoSemJanela();
}

report::PrintedJob TF_RMapeamentoCamaraResfriamentoV7::Imprime(const report::PrintOptions& escolha)
{
    if (escolha.copies < 1)
        throw app::Error(QStringLiteral("O número de cópias deve ser 1 ou mais (%1).").arg(escolha.copies));
    abreMapaSemJanela();
    report::PrintOptions job = escolha;
    if (job.printer.isEmpty())
        job.printer = app::ModuleSettings::load().printer;
    const report::PrintedJob printed = m_map->print(job);
    // Accepted by a stopped queue: the job waits there; the caller's log says so.
    if (const QString held = printed.warning(); !held.isEmpty())
        qWarning("%s", qPrintable(held));
    avisaLogotipoSemJanela();
    return printed;
}
