#pragma once
// Loading a shared library and finding its exports, as the platform's loader
// does it (dlopen on Linux, LoadLibrary on Windows).

#include <string>

namespace host {

class SharedLibrary {
public:
    // Throws std::runtime_error saying why the loader refused the file (on
    // Windows also which of the DLLs it needs is missing beside it).
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The export's address, or null when the library has none of that name.
    void* symbol(const char* name) const;
    void unload();

private:
    void* m_handle = nullptr;
};

} // namespace host
