#pragma once
// Column-to-JSON-key maps of the ECOTRACE records. Built when the module is
// loaded, released when it is unloaded; read-only in between.

#include "jsonmap/UDeDadosParaJSON.h"

extern TMapeamentoLista* MapeamentoEscalaAbate;
extern TMapeamentoLista* MapeamentoNotaFiscalProdutor;
extern TMapeamentoLista* MapeamentoTipificacaoCarcaca;
extern TMapeamentoLista* MapeamentoPesagemCarcacaLote;
extern TMapeamentoLista* MapeamentoPesagemCarcaca;
extern TMapeamentoLista* MapeamentoCarcacaLote;
extern TMapeamentoLista* MapeamentoFaixaSequenciaLote;
extern TMapeamentoLista* MapeamentoLadoCarcaca;

namespace jsonmap {
// Builds / releases the eight lists (unit initialization and finalization).
void build();
void release();
}
