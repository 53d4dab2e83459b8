#include "host/HostPlatform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iconv.h>
#include <iostream>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace host {
namespace {
std::string dirName(const std::string& p)
{
    const auto pos = p.find_last_of('/');
    return pos == std::string::npos ? std::string(".") : (pos == 0 ? std::string("/") : p.substr(0, pos));
}

// Folder holding the host executable's build tree (parent of host/).
std::string buildRoot()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = '\0';
    return dirName(dirName(buf));
}
}

std::string defaultModulePath() { return buildRoot() + "/module/libR08.so"; }
std::string defaultServerDir() { return buildRoot() + "/demo-db"; }

std::string canonicalPath(const std::string& p)
{
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

bool hasDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

bool inputIsTerminal() { return isatty(STDIN_FILENO); }

std::string readHiddenLine()
{
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    return line;
}

std::vector<std::string> utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::optional<std::string> environmentUtf8(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void setEnvironmentDefault(const char* name, const char* value) { setenv(name, value, 0); }

std::string toAnsiCodePage(const std::string& utf8, const char* what)
{
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no UTF-8 to Windows-1252 converter on this system");
    std::string out(utf8.size() + 1, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        throw std::invalid_argument(std::string(what) + " has a character that the ANSI code page (Windows-1252) cannot hold");
    out.resize(out.size() - outLeft);
    return out;
}

void runMessageLoop(const std::function<void()>& runModuleLoop) { runModuleLoop(); }

} // namespace host
