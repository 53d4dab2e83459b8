#include "module/EntryBoundary.h"

namespace entrada {
namespace {
// Entry points run on the host's user-interface thread only.
std::string g_ultimoErro;
}

const std::string& ultimoErro() { return g_ultimoErro; }

void registrarErro(std::string mensagem) { g_ultimoErro = std::move(mensagem); }

} // namespace entrada
