// erp-host: loads the R08 module and drives it the way the ERP does.

#include "host/HostOptions.h"
#include "host/ModuleLoader.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

std::string canonical(const std::string& p)
{
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

std::string promptPassword(const std::string& user)
{
    if (!isatty(STDIN_FILENO))
        throw std::invalid_argument("no password: set ERP_PASSWORD (there is no terminal to ask on)");
    std::cerr << "Password for " << user << ": " << std::flush;
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string pw;
    std::getline(std::cin, pw);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::cerr << "\n";
    return pw;
}

bool isDemo(const host::Options& o)
{
    return canonical(o.serverDir) == canonical(host::defaultServerDir());
}

std::string password(const host::Options& o)
{
    if (const char* env = std::getenv("ERP_PASSWORD"))
        return env;
    // The demo database's user has a published password; no other server gets a default.
    if (isDemo(o) && o.user == "DEMO")
        return "demo";
    return promptPassword(o.user);
}

// Day count since 30/12/1899 with the time of day as fraction, as local time text.
std::string dayCountText(double days)
{
    const double secs = std::round((days - 25569.0) * 86400.0);
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return buf;
}

void scrub(std::string& s)
{
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

int fail(const std::string& step, const std::exception& e)
{
    std::cerr << "erp-host: " << step << " failed: " << e.what() << "\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    host::Options o;
    try {
        o = host::parseOptions(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "erp-host: " << e.what() << "\n";
        return 1;
    }
    if (o.help) {
        std::cout << host::helpText();
        return 0;
    }
    if (!o.pdfFile.empty() || !o.line.empty() || !o.date.empty()) {
        std::cerr << "erp-host: --pdf, --line and --date are not available yet: the report form that exports them is still to come\n";
        return 1;
    }
    if (o.headless) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    } else if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::cerr << "erp-host: no display to show the report form on; use --headless\n";
        return 1;
    }

    // The demo plant's first company, as the ERP would pass its current one.
    if (!o.company && isDemo(o))
        o.company = "1";

    std::string text;
    try {
        std::string pw = password(o);
        text = host::buildParameterText(o.serverDir, o.user, pw, o.company.value_or(std::string()));
        scrub(pw);
    } catch (const std::exception& e) {
        std::cerr << "erp-host: " << e.what() << "\n";
        return 1;
    }

    std::unique_ptr<host::ModuleLoader> module;
    try {
        module = std::make_unique<host::ModuleLoader>(o.modulePath);
    } catch (const std::exception& e) {
        scrub(text);
        std::cerr << "erp-host: " << e.what() << "\n";
        return 1;
    }
    std::cout << "erp-host: loaded " << o.modulePath << "\n";

    int rc = 0;
    const char* step = "DBSyncXE";
    try {
        module->DBSyncXE(nullptr, nullptr, text.c_str());
        scrub(text);
        std::cout << "erp-host: connected to " << o.serverDir << " as " << o.user
                  << "; session prepared (role, language settings, company "
                  << o.company.value_or("0") << ")\n";
        if (o.company) {
            step = "SetEmpresa";
            module->SetEmpresa(std::strtod(o.company->c_str(), nullptr));
            std::cout << "erp-host: SetEmpresa(" << *o.company << ")\n";
        }
        if (o.headless) {
            if (module->serverClock) {
                step = "reading the server clock";
                std::cout << "erp-host: server clock " << dayCountText(module->serverClock()) << "\n";
            }
            std::cout << "erp-host: headless run: no report form shown\n";
        } else {
            step = "Ex_F_RMapeamentoCamaraResfriamentoV7";
            module->Ex_F_RMapeamentoCamaraResfriamentoV7(nullptr, o.modal);
            std::cout << "erp-host: report form " << (o.modal ? "closed" : "shown non-modally") << "\n";
            if (!o.modal && module->runEventLoop)
                module->runEventLoop();
        }
    } catch (const std::exception& e) {
        scrub(text);
        rc = fail(step, e);
    }
    try {
        module->LibExit();
    } catch (const std::exception& e) {
        rc = fail("LibExit", e);
    }
    module->unload();
    std::cout << "erp-host: module unloaded\n";
    return rc;
}
