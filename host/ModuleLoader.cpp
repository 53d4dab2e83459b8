#include "host/ModuleLoader.h"

#include <cerrno>
#include <dlfcn.h>
#include <iconv.h>
#include <stdexcept>

namespace host {
namespace {
void* need(void* handle, const char* name)
{
    dlerror();
    void* p = dlsym(handle, name);
    if (!p)
        throw std::runtime_error(std::string("the module does not export ") + name);
    return p;
}

std::string toAnsi(const std::string& utf8, const char* what)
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

void checkValue(const std::string& v, const char* what)
{
    if (v.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument(std::string(what) + " must not contain a line break");
}
}

ModuleLoader::ModuleLoader(const std::string& path)
{
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw std::runtime_error(std::string("cannot load the module: ") + dlerror());
    try {
        DBSyncXE = reinterpret_cast<DBSyncXEFn>(need(m_handle, "DBSyncXE"));
        SetEmpresa = reinterpret_cast<SetEmpresaFn>(need(m_handle, "SetEmpresa"));
        Ex_F_RMapeamentoCamaraResfriamentoV7 = reinterpret_cast<ExFormFn>(need(m_handle, "Ex_F_RMapeamentoCamaraResfriamentoV7"));
        LibExit = reinterpret_cast<LibExitFn>(need(m_handle, "LibExit"));
    } catch (...) {
        unload();
        throw;
    }
    serverClock = reinterpret_cast<ServerClockFn>(dlsym(m_handle, "R08_DataHoraServidor"));
    runEventLoop = reinterpret_cast<RunEventLoopFn>(dlsym(m_handle, "R08_RunEventLoop"));
    exportPdf = reinterpret_cast<ExportPdfFn>(dlsym(m_handle, "R08_ExportaRelatorioPDF"));
    exportXlsx = reinterpret_cast<ExportXlsxFn>(dlsym(m_handle, "R08_ExportaRelatorioPlanilha"));
}

ModuleLoader::~ModuleLoader() { unload(); }

void ModuleLoader::unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

std::string buildParameterText(const std::string& server, const std::string& user,
                               const std::string& password, const std::string& company)
{
    checkValue(server, "the server");
    checkValue(user, "the user name");
    checkValue(password, "the password");
    checkValue(company, "the company");
    std::string text = "SERVER NAME=" + server + "\r\nUSER NAME=" + user + "\r\nPASSWORD=" + password + "\r\n";
    if (!company.empty())
        text += "DEFAULT COMPANY=" + company + "\r\n";
    return toAnsi(text, "the connection parameters");
}

} // namespace host
