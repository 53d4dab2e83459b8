#pragma once
// What the host program does differently on Linux and on Windows: where the
// module and the demo server sit beside it, the terminal, the environment,
// the ANSI code page and the message loop of a non-modal form.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The module and the demo server of this build: Linux build/module/libR08.so
// and build/demo-db; Windows R81665_SE16149.dll and demo-db beside erp-host.exe.
std::string defaultModulePath();
std::string defaultServerDir();

// The path with links and dots resolved; the path itself when it does not exist.
std::string canonicalPath(const std::string& path);

// Whether there is a screen to show the report form on.
bool hasDisplay();

bool inputIsTerminal();
// A line typed on the terminal without echo.
std::string readHiddenLine();

// The program's arguments and a variable of its environment as UTF-8 (on
// Windows the C library hands them over in the ANSI code page).
std::vector<std::string> utf8Arguments(int argc, char** argv);
std::optional<std::string> environmentUtf8(const char* name);

// Sets a variable of this process unless it is already set.
void setEnvironmentDefault(const char* name, const char* value);

// UTF-8 text in the ANSI code page the module reads (Windows: the system's,
// through the code-page call; Linux: Windows-1252). Throws
// std::invalid_argument naming `what` when a character does not fit.
std::string toAnsiCodePage(const std::string& utf8, const char* what);

// Keeps a non-modal form alive until the user closes it: Linux runs the
// module's own loop (runModuleLoop); Windows pumps the plain Win32 loop an
// ERP runs, until no window of this thread is visible.
void runMessageLoop(const std::function<void()>& runModuleLoop);

} // namespace host
