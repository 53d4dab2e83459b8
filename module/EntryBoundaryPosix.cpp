// Linux: the module started when the library was loaded; errors leave as
// exceptions, which the host catches; unloading ends the module.
#include "module/EntryBoundary.h"
#include "module/R81665_SE16149.h"

#include <exception>

namespace entrada {

bool executar(const std::function<void()>& corpo)
{
    R81665_SE16149::startUp();
    registrarErro({});
    try {
        corpo();
    } catch (const std::exception& e) {
        registrarErro(e.what());
        throw;
    }
    return true;
}

void depoisDoLibExit() {}

} // namespace entrada
