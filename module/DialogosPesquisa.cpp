#include "module/DialogosPesquisa.h"

namespace r08 {

// The search dialogs are created here once their target is part of the build.
void criarDialogos() {}
void destruirDialogos() {}

} // namespace r08
