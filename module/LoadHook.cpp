// Runs the module's start-up when the library is loaded and releases what is
// left (non-modal forms, our application object) when it is unloaded.

#include "module/R81665_SE16149.h"

namespace {
__attribute__((constructor)) void aoCarregar() { R81665_SE16149::startUp(); }
__attribute__((destructor)) void aoDescarregar() { R81665_SE16149::shutDown(); }
}
