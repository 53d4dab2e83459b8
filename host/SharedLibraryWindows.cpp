#include "host/SharedLibrary.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>
#include <windows.h>

namespace host {
namespace {
std::string folderOf(const std::string& path)
{
    const auto pos = path.find_last_of("\\/");
    return pos == std::string::npos ? std::string(".") : path.substr(0, pos);
}

std::string systemMessage(DWORD code)
{
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string s = text ? text : "error " + std::to_string(code);
    LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// The names of the DLLs a PE file imports, read from its import directory.
std::vector<std::string> importedDlls(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) -> uint32_t { return at + 2 <= b.size() ? uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 : 0; };
    auto u32 = [&](size_t at) -> uint32_t { return at + 4 <= b.size() ? u16(at) | u16(at + 2) << 16 : 0; };
    std::vector<std::string> names;
    const uint32_t pe = u32(0x3c);
    if (u32(pe) != 0x4550)
        return names;
    const uint32_t sections = u16(pe + 6), optSize = u16(pe + 20), opt = pe + 24;
    const bool pe32plus = u16(opt) == 0x20b;
    const uint32_t importRva = u32(opt + (pe32plus ? 120 : 104));
    const uint32_t table = opt + optSize;
    auto offsetOf = [&](uint32_t rva) -> size_t {
        for (uint32_t i = 0; i < sections; ++i) {
            const size_t s = table + i * 40;
            const uint32_t va = u32(s + 12), size = u32(s + 8) ? u32(s + 8) : u32(s + 16), raw = u32(s + 20);
            if (rva >= va && rva < va + size)
                return rva - va + raw;
        }
        return 0;
    };
    for (size_t d = offsetOf(importRva); d && d + 20 <= b.size() && u32(d + 12); d += 20) {
        const size_t at = offsetOf(u32(d + 12));
        std::string name;
        for (size_t i = at; at && i < b.size() && b[i]; ++i)
            name += b[i];
        names.push_back(name);
    }
    return names;
}

// Which of the DLLs the module needs the loader cannot find, beside it or on
// the system's search path.
std::string missingDlls(const std::string& path)
{
    const std::string folder = folderOf(path);
    std::string missing;
    for (const std::string& dll : importedDlls(path)) {
        const std::string beside = folder + "\\" + dll;
        if (GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (HMODULE h = LoadLibraryExA(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
            FreeLibrary(h);
            continue;
        }
        missing += (missing.empty() ? "" : ", ") + dll;
    }
    return missing;
}
}

SharedLibrary::SharedLibrary(const std::string& path)
{
    // The Qt DLLs and the runtime live beside the module, not beside the host.
    m_handle = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m_handle)
        return;
    const DWORD code = GetLastError();
    std::string why = "cannot load the module " + path + ": " + systemMessage(code);
    if (code == ERROR_MOD_NOT_FOUND && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const std::string missing = missingDlls(path);
        if (!missing.empty())
            why += " (missing beside it: " + missing + ")";
    }
    throw std::runtime_error(why);
}

SharedLibrary::~SharedLibrary() { unload(); }

void* SharedLibrary::symbol(const char* name) const
{
    return m_handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name)) : nullptr;
}

void SharedLibrary::unload()
{
    if (m_handle)
        FreeLibrary(static_cast<HMODULE>(m_handle));
    m_handle = nullptr;
}

} // namespace host
