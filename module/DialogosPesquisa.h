#pragma once
// The two search dialogs that live from start-up to LibExit.

namespace r08 {
void criarDialogos();
void destruirDialogos();
}
