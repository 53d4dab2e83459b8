#pragma once
// How an entry point's body runs: the module started first, and an error
// leaving the body handled the way the platform's host expects it.
//
// Linux: the error leaves the entry point as the C++ exception it is; the
// host catches it. Windows: no exception may cross into a host built with
// another compiler, so the entry point records the message, shows it as the
// module's error box when the module has a screen, and returns (a headless
// caller reads R08_UltimoErro instead).

#include <functional>
#include <string>

namespace entrada {

// Runs the body; false when it failed and the failure stays inside (Windows).
bool executar(const std::function<void()>& corpo);

// The message of the last entry point that failed (UTF-8); empty after one
// that succeeded.
const std::string& ultimoErro();
void registrarErro(std::string mensagem);

// After LibExit: the rest of the shutdown where unloading cannot do it
// (Windows: the loader lock forbids ending Qt there).
void depoisDoLibExit();

} // namespace entrada
