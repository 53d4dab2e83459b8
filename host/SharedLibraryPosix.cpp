#include "host/SharedLibrary.h"

#include <dlfcn.h>
#include <stdexcept>

namespace host {

SharedLibrary::SharedLibrary(const std::string& path)
{
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw std::runtime_error(std::string("cannot load the module: ") + dlerror());
}

SharedLibrary::~SharedLibrary() { unload(); }

void* SharedLibrary::symbol(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

void SharedLibrary::unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

} // namespace host
