#include "module/R81665_SE16149.h"

#include "db/DataHoraServidor.h"
#include "global/DialogosPesquisa.h"
#include "module/EntryBoundary.h"
#include "module/ParametrosConexao.h"
#include "global/U_Global_Library.h"
#include "platform/app/Application.h"
#include "platform/app/Language.h"
#include "platform/app/FormatSettings.h"
#include "platform/app/MessageBox.h"
#include "platform/app/ReportFonts.h"
#include "platform/app/Error.h"
#include "platform/app/Excerpt.h"
#include "platform/data/Connection.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/LookupComboBox.h"
#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDialog>
#include <QEventLoop>
#include <QList>
#include <algorithm>
#include <functional>
#include <memory>

QPointer<TF_RMapeamentoCamaraResfriamentoV7> F_RMapeamentoCamaraResfriamentoV7;

namespace R81665_SE16149 {
namespace {
bool g_started = false;
QList<QPointer<QWidget>> g_naoModais;

void exibirModal(QWidget* form)
{
    if (auto* dlg = qobject_cast<QDialog*>(form)) {
        dlg->exec();
        return;
    }
    // A form that is not a dialog: modal show with a loop that ends when it hides.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    QEventLoop loop;
    struct Watcher : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                loop->quit();
            return false;
        }
    } watcher;
    watcher.loop = &loop;
    form->installEventFilter(&watcher);
    loop.exec();
    form->removeEventFilter(&watcher);
}
}

void startUp()
{
    if (g_started)
        return;
    app::ensureApplication();
    app::installModuleTranslations();
    app::registerReportFonts();
    g_started = true;
    app::loadSeparatorsFromLocale();
    Global_Library = new TGlobal_Library();
    pesquisa::criarDialogos();
    app::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
}

void shutDown()
{
    if (QCoreApplication::instance()) {
        for (const QPointer<QWidget>& f : std::as_const(g_naoModais))
            delete f.data();
    }
    g_naoModais.clear();
    app::releaseApplication();
    g_started = false;
}

int formulariosNaoModais()
{
    int n = 0;
    for (const QPointer<QWidget>& f : std::as_const(g_naoModais))
        n += f ? 1 : 0;
    return n;
}

bool relogioDivergente(const QDateTime& servidor, const QDateTime& local)
{
    // Compared in whole milliseconds so that exactly three hours passes.
    const qint64 tresHoras = 3LL * 60 * 60 * 1000;
    // Wall-clock readings, as day counts would compare them (no time zones).
    auto ms = [](const QDateTime& dt) {
        return QDate(1899, 12, 30).daysTo(dt.date()) * 86400000LL + dt.time().msecsSinceStartOfDay();
    };
    const qint64 diff = ms(servidor) - ms(local);
    return diff > tresHoras || diff < -tresHoras;
}

void ExibeFormulario(QWidget* form, bool modal)
{
    if (!modal) {
        g_naoModais.append(QPointer<QWidget>(form));
        form->show();
        return;
    }
    std::unique_ptr<QWidget> dono(form);
    const QDateTime servidor = db::DataHoraServidor(conexaoGlobal());
    const QDateTime local = QDateTime::currentDateTime();
    if (relogioDivergente(servidor, local))
        app::showWarning(QString::fromUtf8(mensagemRelogio()));
    else
        exibirModal(form);
}

} // namespace R81665_SE16149

void R08_CALL DBSyncXE(void*, void*, const char* parametros)
{
    entrada::executar([&] {
        app::ensureApplication();
        const QStringList linhas = conexao::linhasParametros(parametros);
        data::Connection& c = conexaoGlobal();
        // A new DBSyncXE always starts a new session with the new parameters.
        c.close();
        c.setParam(QStringLiteral("Database"), conexao::valorParametro(linhas, QStringLiteral("SERVER NAME")));
        c.setParam(QStringLiteral("User_Name"), conexao::valorParametro(linhas, QStringLiteral("USER NAME")));
        c.setParam(QStringLiteral("Password"), conexao::valorParametro(linhas, QStringLiteral("PASSWORD")));
        const QString empresa = conexao::valorParametro(linhas, QStringLiteral("DEFAULT COMPANY"));
        if (empresa.isEmpty())
            c.removeParam(QStringLiteral("DEFAULT COMPANY"));
        else
            c.setParam(QStringLiteral("DEFAULT COMPANY"), empresa);
        c.open();
    });
}

void R08_CALL SetEmpresa(double codigo_empresa)
{
    entrada::executar([&] { bibliotecaGlobal().SetEmpresa(codigo_empresa); });
}

void R08_CALL Ex_F_RMapeamentoCamaraResfriamentoV7(void*, unsigned char modal)
{
    entrada::executar([&] {
        bibliotecaGlobal();
        auto* form = new TF_RMapeamentoCamaraResfriamentoV7(nullptr);
        F_RMapeamentoCamaraResfriamentoV7 = form;
        R81665_SE16149::ExibeFormulario(form, modal != 0);
    });
}

void R08_CALL LibExit()
{
    entrada::executar([] {
        pesquisa::destruirDialogos();
        delete Global_Library;
        Global_Library = nullptr;
    });
    entrada::depoisDoLibExit();
}

double R08_CALL R08_DataHoraServidor()
{
    double dias = 0;
    entrada::executar([&] { dias = db::paraDiasCorridos(db::DataHoraServidor(conexaoGlobal())); });
    return dias;
}

void R08_CALL R08_RunEventLoop()
{
    entrada::executar([] {
        if (R81665_SE16149::formulariosNaoModais() == 0)
            return;
        QApplication::setQuitOnLastWindowClosed(true);
        QApplication::exec();
    });
}

const char* R08_CALL R08_UltimoErro() { return entrada::ultimoErro().c_str(); }

namespace {
// The report form filled as a user would fill it for a headless export.
std::unique_ptr<TF_RMapeamentoCamaraResfriamentoV7> formularioPreenchido(const R08_PedidoPDF* pedido,
                                                                         bool comArquivo = true)
{
    if (!pedido || (comArquivo && !pedido->arquivo))
        throw app::Error(QStringLiteral("Nenhum nome de arquivo PDF foi informado."));
    bibliotecaGlobal();
    const QString dataTexto = QString::fromUtf8(pedido->dataAbate ? pedido->dataAbate : "");
    const QDate data = QDate::fromString(dataTexto, QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw app::Error(QStringLiteral("Data do Abate inválida: \"%1\" (use dd/mm/aaaa).").arg(app::excerpt(dataTexto)));

    std::unique_ptr<TF_RMapeamentoCamaraResfriamentoV7> form(new TF_RMapeamentoCamaraResfriamentoV7(nullptr));
    form->FormShow();
    // The line picked in the list, and the list closed: its close-up rule runs.
    form->DBLookupComboBoxLinha->setKeyValue(pedido->linha);
    if (!form->DBLookupComboBoxLinha->keyValue().isValid())
        throw app::Error(QStringLiteral("A linha de produção %1 não está entre as linhas que este usuário pode escolher.")
                             .arg(pedido->linha, 0, 'f', 0));
    form->DBLookupComboBoxLinhaCloseUp();
    form->cxDateEditDataAbate->setDate(data);
    form->edtDestinos->setPlainText(QString::fromUtf8(pedido->destinos ? pedido->destinos : ""));
    form->edtLote->setPlainText(QString::fromUtf8(pedido->lotes ? pedido->lotes : ""));
    form->edtCamara->setPlainText(QString::fromUtf8(pedido->camaras ? pedido->camaras : ""));
    form->edtDestinosExit();
    form->edtLoteExit();
    form->edtCamaraExit();
    form->chkExibirConformePara->setChecked(pedido->conformePara != 0);
    form->chkExibirAssinatura->setChecked(pedido->assinaturas != 0);
    return form;
}

// An export's result: what the writer returns; 0 when the day has nothing to
// map (its message in R08_UltimoErro, no file written); -1 when it failed.
int exportacao(const std::function<int()>& escreve)
{
    int resultado = -1;
    entrada::executar([&] {
        try {
            resultado = escreve();
        } catch (const app::NothingToReport& e) {
            resultado = 0;
            entrada::registrarErro(e.what());
        }
    });
    return resultado;
}
} // namespace

int R08_CALL R08_ExportaRelatorioPDF(const R08_PedidoPDF* pedido)
{
    return exportacao([&] { return formularioPreenchido(pedido)->ExportaPDF(QString::fromUtf8(pedido->arquivo)); });
}

int R08_CALL R08_ExportaRelatorioPlanilha(const R08_PedidoPDF* pedido)
{
    return exportacao([&] {
        formularioPreenchido(pedido)->ExportaPlanilha(QString::fromUtf8(pedido->arquivo));
        return 1;
    });
}

int R08_CALL R08_ImprimeRelatorio(const R08_PedidoImpressao* pedido, R08_TrabalhoImpressao* trabalho)
{
    return exportacao([&] {
        if (!pedido || !trabalho)
            throw app::Error(QStringLiteral("Nenhum pedido de impressão foi informado."));
        report::PrintOptions escolha;
        escolha.printer = QString::fromUtf8(pedido->impressora ? pedido->impressora : "");
        escolha.copies = pedido->copias;
        escolha.fromPage = pedido->primeiraPagina;
        escolha.toPage = pedido->ultimaPagina;
        const report::PrintedJob job = formularioPreenchido(&pedido->relatorio, false)->Imprime(escolha);
        *trabalho = R08_TrabalhoImpressao{};
        const QByteArray nome = job.printer.toUtf8().left(int(sizeof trabalho->impressora) - 1);
        std::copy(nome.begin(), nome.end(), trabalho->impressora);
        trabalho->trabalho = job.job;
        trabalho->paginas = job.pages;
        trabalho->parado = job.held ? 1 : 0;
        return job.pages;
    });
}
