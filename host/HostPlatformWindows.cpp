#include "host/HostPlatform.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <windows.h>
#include <shellapi.h>

namespace host {
namespace {
std::string exeFolder()
{
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    std::string p(buf, n);
    const auto pos = p.find_last_of("\\/");
    return pos == std::string::npos ? std::string(".") : p.substr(0, pos);
}

BOOL CALLBACK findVisible(HWND w, LPARAM found)
{
    if (IsWindowVisible(w)) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

bool threadHasVisibleWindow()
{
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), findVisible, reinterpret_cast<LPARAM>(&found));
    return found;
}
}

std::string defaultModulePath() { return exeFolder() + "\\R81665_SE16149.dll"; }
std::string defaultServerDir() { return exeFolder() + "\\demo-db"; }

std::string canonicalPath(const std::string& p)
{
    std::error_code ec;
    const auto c = std::filesystem::weakly_canonical(std::filesystem::path(p), ec);
    return ec ? p : c.string();
}

// A desktop session always has its screen.
bool hasDisplay() { return true; }

bool inputIsTerminal() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR; }

std::string readHiddenLine()
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::string line;
    std::getline(std::cin, line);
    SetConsoleMode(in, mode);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string utf8(const wchar_t* w)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

std::vector<std::string> utf8Arguments(int, char**)
{
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 0; i < n; ++i)
        args.push_back(utf8(wide[i]));
    LocalFree(wide);
    return args;
}

std::optional<std::string> environmentUtf8(const char* name)
{
    const std::wstring wname(name, name + std::strlen(name));
    const wchar_t* v = _wgetenv(wname.c_str());
    return v ? std::optional<std::string>(utf8(v)) : std::nullopt;
}

void setEnvironmentDefault(const char* name, const char* value)
{
    if (!std::getenv(name))
        _putenv_s(name, value);
}

std::string toAnsiCodePage(const std::string& utf8, const char* what)
{
    if (utf8.empty())
        return {};
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    if (wide <= 0)
        throw std::invalid_argument(std::string(what) + " is not valid UTF-8");
    std::wstring w(size_t(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), wide);
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), wide, nullptr, 0, nullptr, &lost);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), wide, out.data(), n, nullptr, &lost);
    if (lost)
        throw std::invalid_argument(std::string(what) + " has a character that the ANSI code page (" +
                                    std::to_string(GetACP()) + ") cannot hold");
    return out;
}

// The loop an ERP runs: the module's windows, and Qt's own message window
// with its timers and posted events, are served by DispatchMessage.
void runMessageLoop(const std::function<void()>&)
{
    MSG msg;
    while (threadHasVisibleWindow()) {
        // Wakes at least every quarter second to see whether a window is left.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

} // namespace host
