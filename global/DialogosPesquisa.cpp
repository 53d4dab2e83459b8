#include "global/DialogosPesquisa.h"

#include "global/U_Global_Library.h"

#include "search/C_PesquisaGlobal7.h"
#include "search/C_PesquisaGlobal7Report.h"

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;
TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

namespace pesquisa {

void criarDialogos()
{
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7(nullptr, Global_Library->DBXConnection.get());
    F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(nullptr, Global_Library->DBXConnection.get());
}

void destruirDialogos()
{
    TF_PesquisaGlobal7* a = F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    delete a;
    TF_PesquisaGlobal7Report* b = F_PesquisaGlobal7Report;
    F_PesquisaGlobal7Report = nullptr;
    delete b;
}

} // namespace pesquisa
