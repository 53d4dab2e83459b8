#pragma once
// The two search dialogs that live from start-up to LibExit, hidden until used.

class TF_PesquisaGlobal7;
class TF_PesquisaGlobal7Report;

extern TF_PesquisaGlobal7* F_PesquisaGlobal7;
extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

namespace pesquisa {
// Creates both on Global_Library's connection (which must exist).
void criarDialogos();
// Clears each variable, then destroys the dialog it held.
void destruirDialogos();
}
