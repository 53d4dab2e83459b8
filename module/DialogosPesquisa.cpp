#include "module/DialogosPesquisa.h"

#include "module/U_Global_Library.h"

#if R08_HAVE_SEARCH
#include "search/C_PesquisaGlobal7.h"
#include "search/C_PesquisaGlobal7Report.h"
#endif

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;
TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

namespace r08 {

void criarDialogos()
{
#if R08_HAVE_SEARCH
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7(nullptr, Global_Library->DBXConnection.get());
    F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(nullptr, Global_Library->DBXConnection.get());
#endif
}

void destruirDialogos()
{
#if R08_HAVE_SEARCH
    TF_PesquisaGlobal7* a = F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    delete a;
    TF_PesquisaGlobal7Report* b = F_PesquisaGlobal7Report;
    F_PesquisaGlobal7Report = nullptr;
    delete b;
#endif
}

} // namespace r08
