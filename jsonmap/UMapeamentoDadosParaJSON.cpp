#include "jsonmap/UMapeamentoDadosParaJSON.h"

#include <iterator>

namespace {
struct Linha { const char* coluna; const char* chave; TJSONTipoCampo tipo; };

const Linha kMapeamentoEscalaAbate[] = {
    {"NUMERO_ORDEM_PRODUCAO", "nr_op", TJSONTipoCampo::tpString},
    {"DATA_ABATE", "dt_abate", TJSONTipoCampo::tpDate},
    {"CNPJ_FRIGORIFICO", "cnpj_emp_destino", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_RURAL", "faz_nome", TJSONTipoCampo::tpString},
    {"NUMERO_CAR", "faz_num_car", TJSONTipoCampo::tpString},
    {"INCRA", "faz_num_incra", TJSONTipoCampo::tpString},
    {" ", "faz_num_lar_lau", TJSONTipoCampo::tpString},
    {" ", "faz_num_licenca_ambiental", TJSONTipoCampo::tpString},
    {" ", "faz_num_licenca_operacao", TJSONTipoCampo::tpString},
    {"NIRF", "faz_num_nirf", TJSONTipoCampo::tpString},
    {" ", "faz_num_sisbov", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_ENDERECO", "faz_endereco", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_CIDADE", "faz_cidade", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_ESTADO", "faz_estado", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_CEP", "faz_cep", TJSONTipoCampo::tpString},
    {"ID_LOTE_ECOTRACE", "nr_lote_abate", TJSONTipoCampo::tpString},
    {"SEQUENCIA", "nr_escala_abate", TJSONTipoCampo::tpString},
    {"SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", TJSONTipoCampo::tpString},
    {"CURRAIS", "nr_currais", TJSONTipoCampo::tpString},
    {"SIGLA", "mercado", TJSONTipoCampo::tpString},
    {"QUANTIDADE", "qtde", TJSONTipoCampo::tpInteger},
    {"ESPECIE", "tipo_animal", TJSONTipoCampo::tpString},
    {"GTAS", "gtas", TJSONTipoCampo::tpString},
    {"NOME_PRODUTOR", "prod_nome_razaosocial", TJSONTipoCampo::tpString},
    {"CNPJ_PROPRIEDADE", "prod_cpf_cnpj", TJSONTipoCampo::tpString},
    {"INSCRICAO_PRODUTOR", "prod_num_ie", TJSONTipoCampo::tpString},
    {"NUMERO_RG", "prod_rg", TJSONTipoCampo::tpString},
    {"RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", TJSONTipoCampo::tpString},
    {"DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", TJSONTipoCampo::tpDate},
    {"ENDERECO", "prod_endereco", TJSONTipoCampo::tpString},
    {"CIDADE", "prod_cidade", TJSONTipoCampo::tpString},
    {"UF", "prod_estado", TJSONTipoCampo::tpString},
    {"CEP", "prod_cep", TJSONTipoCampo::tpString},
    {"E_MAIL", "prod_email", TJSONTipoCampo::tpString},
    {" ", "dt_alteracao_escala", TJSONTipoCampo::tpDate},
    {"NUMERO_MONITORAMENTO_TAC", "id_monitoramento", TJSONTipoCampo::tpString},
};
const Linha kMapeamentoNotaFiscalProdutor[] = {
    {"CHAVE_ACESSO", "chave", TJSONTipoCampo::tpString},
    {"NUMERO_NOTA_FISCAL_PRODUTOR", "numero", TJSONTipoCampo::tpString},
    {"SERIE", "serie", TJSONTipoCampo::tpString},
};
const Linha kMapeamentoTipificacaoCarcaca[] = {
    {"id_acabamento", "in_id_acabamento", TJSONTipoCampo::tpInteger},
    {"id_conformacao", "in_id_conformacao", TJSONTipoCampo::tpInteger},
    {"id_contusao", "in_flag_contusao", TJSONTipoCampo::tpInteger},
    {"data_abate", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"id_destino_abate", "in_id_destino_abate", TJSONTipoCampo::tpInteger},
    {"id_destino_mercado", "in_id_destino_mercado", TJSONTipoCampo::tpNumeric},
    {"st_genero_animal", "in_st_genero_animal", TJSONTipoCampo::tpString},
    {"st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", TJSONTipoCampo::tpString},
    {"id_escala_abate", "in_nr_escala_abate", TJSONTipoCampo::tpInteger},
    {"id_empresa_abate", "in_id_empresa_abate", TJSONTipoCampo::tpString},
    {"st_forn_ie", "in_st_forn_ie", TJSONTipoCampo::tpString},
    {"id_status_integracao", "in_id_status_integracao", TJSONTipoCampo::tpInteger},
    {"nr_banda", "in_nr_banda", TJSONTipoCampo::tpInteger},
    {"id_maturidade", "in_id_maturidade", TJSONTipoCampo::tpInteger},
    {"nr_lote_abate", "in_nr_lote_abate", TJSONTipoCampo::tpString},
    {"id_raca", "in_id_raca", TJSONTipoCampo::tpInteger},
    {"nr_sequencial", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"nr_sequencial_final", "in_nr_sequencial_final", TJSONTipoCampo::tpInteger},
    {"st_sisbov", "in_st_sisbov", TJSONTipoCampo::tpString},
    {"st_chip", "in_st_chip", TJSONTipoCampo::tpString},
    {"peso", "in_peso", TJSONTipoCampo::tpNumeric},
    {"in_dif", "in_dif", TJSONTipoCampo::tpString},
    {"cod_barra_ind", "in_cod_barra_ind", TJSONTipoCampo::tpString},
};
const Linha kMapeamentoPesagemCarcacaLote[] = {
    {"DATA_ABATE", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"SEQUENCIA", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"CARCACA", "in_nr_banda", TJSONTipoCampo::tpInteger},
    {"PESO", "in_peso", TJSONTipoCampo::tpNumeric},
    {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", TJSONTipoCampo::tpString},
};
const Linha kMapeamentoPesagemCarcaca[] = {
    {"DATA_ABATE", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"SEQUENCIA", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"CARCACA", "in_nr_banda", TJSONTipoCampo::tpInteger},
    {"PESO", "in_peso", TJSONTipoCampo::tpNumeric},
};
const Linha kMapeamentoCarcacaLote[] = {
    {"DATA_ABATE", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"SEQUENCIA", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"CARCACA", "in_nr_banda", TJSONTipoCampo::tpInteger},
    {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", TJSONTipoCampo::tpString},
};
const Linha kMapeamentoFaixaSequenciaLote[] = {
    {"data_abate", "v_dt_abate", TJSONTipoCampo::tpDate},
    {"st_forn_cpf_cnpj", "v_forn_cpf_cnpj", TJSONTipoCampo::tpString},
    {"st_forn_ie", "v_forn_ie", TJSONTipoCampo::tpString},
    {"forn_nfs", "v_forn_nfes", TJSONTipoCampo::tpString},
    {"nr_lote_abate", "v_nr_lote_abate", TJSONTipoCampo::tpString},
    {"nr_sequencial", "v_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"nr_sequencial_final", "v_nr_sequencial_final", TJSONTipoCampo::tpInteger},
    {"id_escala_abate", "v_nr_escala_abate", TJSONTipoCampo::tpInteger},
};
const Linha kMapeamentoLadoCarcaca[] = {
    {"dt_abate", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"nr_sequencial", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"nr_lote_abate", "in_nr_lote_abate", TJSONTipoCampo::tpString},
    {"nr_lado", "in_nr_lado", TJSONTipoCampo::tpInteger},
};

TMapeamentoLista* criar(const Linha* linhas, std::size_t n)
{
    auto* lista = new TMapeamentoLista;
    for (std::size_t i = 0; i < n; ++i) {
        const QString coluna = QString::fromUtf8(linhas[i].coluna);
        lista->addObject(coluna, new TDeDadosParaJSON(coluna, QString::fromUtf8(linhas[i].chave), linhas[i].tipo));
    }
    return lista;
}

void liberar(TMapeamentoLista*& lista)
{
    if (!lista)
        return;
    for (int i = 0; i < lista->count(); ++i) {
        try {
            delete lista->object(i);
        } catch (...) {
            // one entry failing to go must not keep the others alive
        }
    }
    TMapeamentoLista* l = lista;
    lista = nullptr;
    delete l;
}

// Unit initialization and finalization: the lists live from load to unload.
struct Unidade {
    Unidade() { jsonmap::build(); }
    ~Unidade() { jsonmap::release(); }
} g_unidade;
} // namespace

TMapeamentoLista* MapeamentoEscalaAbate = nullptr;
TMapeamentoLista* MapeamentoNotaFiscalProdutor = nullptr;
TMapeamentoLista* MapeamentoTipificacaoCarcaca = nullptr;
TMapeamentoLista* MapeamentoPesagemCarcacaLote = nullptr;
TMapeamentoLista* MapeamentoPesagemCarcaca = nullptr;
TMapeamentoLista* MapeamentoCarcacaLote = nullptr;
TMapeamentoLista* MapeamentoFaixaSequenciaLote = nullptr;
TMapeamentoLista* MapeamentoLadoCarcaca = nullptr;

namespace jsonmap {
void build()
{
    if (!MapeamentoEscalaAbate) MapeamentoEscalaAbate = criar(kMapeamentoEscalaAbate, std::size(kMapeamentoEscalaAbate));
    if (!MapeamentoNotaFiscalProdutor) MapeamentoNotaFiscalProdutor = criar(kMapeamentoNotaFiscalProdutor, std::size(kMapeamentoNotaFiscalProdutor));
    if (!MapeamentoTipificacaoCarcaca) MapeamentoTipificacaoCarcaca = criar(kMapeamentoTipificacaoCarcaca, std::size(kMapeamentoTipificacaoCarcaca));
    if (!MapeamentoPesagemCarcacaLote) MapeamentoPesagemCarcacaLote = criar(kMapeamentoPesagemCarcacaLote, std::size(kMapeamentoPesagemCarcacaLote));
    if (!MapeamentoPesagemCarcaca) MapeamentoPesagemCarcaca = criar(kMapeamentoPesagemCarcaca, std::size(kMapeamentoPesagemCarcaca));
    if (!MapeamentoCarcacaLote) MapeamentoCarcacaLote = criar(kMapeamentoCarcacaLote, std::size(kMapeamentoCarcacaLote));
    if (!MapeamentoFaixaSequenciaLote) MapeamentoFaixaSequenciaLote = criar(kMapeamentoFaixaSequenciaLote, std::size(kMapeamentoFaixaSequenciaLote));
    if (!MapeamentoLadoCarcaca) MapeamentoLadoCarcaca = criar(kMapeamentoLadoCarcaca, std::size(kMapeamentoLadoCarcaca));
}

void release()
{
    liberar(MapeamentoEscalaAbate);
    liberar(MapeamentoNotaFiscalProdutor);
    liberar(MapeamentoTipificacaoCarcaca);
    liberar(MapeamentoPesagemCarcacaLote);
    liberar(MapeamentoPesagemCarcaca);
    liberar(MapeamentoCarcacaLote);
    liberar(MapeamentoFaixaSequenciaLote);
    liberar(MapeamentoLadoCarcaca);
}
} // namespace jsonmap
