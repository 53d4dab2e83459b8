#include "host/ModuleLoader.h"

#include "host/HostPlatform.h"

#include <stdexcept>

namespace host {
namespace {
template <class Fn>
Fn optional(const SharedLibrary& lib, const char* name)
{
    return reinterpret_cast<Fn>(lib.symbol(name));
}

template <class Fn>
Fn need(const SharedLibrary& lib, const char* name)
{
    if (auto fn = optional<Fn>(lib, name))
        return fn;
    throw std::runtime_error(std::string("the module does not export ") + name);
}

void checkValue(const std::string& v, const char* what)
{
    if (v.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument(std::string(what) + " must not contain a line break");
}
}

ModuleLoader::ModuleLoader(const std::string& path)
    : m_library(path)
{
    m_dbSync = need<DBSyncXEFn>(m_library, "DBSyncXE");
    m_setEmpresa = need<SetEmpresaFn>(m_library, "SetEmpresa");
    m_showForm = need<ExFormFn>(m_library, "Ex_F_RMapeamentoCamaraResfriamentoV7");
    m_libExit = need<LibExitFn>(m_library, "LibExit");
    m_serverClock = optional<ServerClockFn>(m_library, "R08_DataHoraServidor");
    m_runEventLoop = optional<RunEventLoopFn>(m_library, "R08_RunEventLoop");
    m_exportPdf = optional<ExportPdfFn>(m_library, "R08_ExportaRelatorioPDF");
    m_exportXlsx = optional<ExportXlsxFn>(m_library, "R08_ExportaRelatorioPlanilha");
    m_print = optional<PrintFn>(m_library, "R08_ImprimeRelatorio");
    m_lastError = optional<LastErrorFn>(m_library, "R08_UltimoErro");
}

void ModuleLoader::throwIfFailed() const
{
    if (!m_lastError)
        return;
    const char* message = m_lastError();
    if (message && *message)
        throw std::runtime_error(message);
}

void ModuleLoader::dbSync(const std::string& parameterText)
{
    m_dbSync(nullptr, nullptr, parameterText.c_str());
    throwIfFailed();
}

void ModuleLoader::setEmpresa(double company)
{
    m_setEmpresa(company);
    throwIfFailed();
}

void ModuleLoader::showForm(bool modal)
{
    m_showForm(nullptr, modal ? 1 : 0);
    throwIfFailed();
}

void ModuleLoader::libExit()
{
    m_libExit();
    throwIfFailed();
}

double ModuleLoader::serverClock()
{
    const double days = m_serverClock();
    throwIfFailed();
    return days;
}

void ModuleLoader::runEventLoop()
{
    m_runEventLoop();
    throwIfFailed();
}

// The exports return 0 for a day with nothing to report, with the message.
void ModuleLoader::throwIfNothingToReport(int result) const
{
    if (result != 0)
        return;
    const char* message = m_lastError ? m_lastError() : nullptr;
    throw NothingToReport(message && *message ? message : "nothing to report");
}

int ModuleLoader::exportPdf(const R08_PedidoPDF& request)
{
    const int pages = m_exportPdf(&request);
    throwIfNothingToReport(pages);
    throwIfFailed();
    return pages;
}

void ModuleLoader::exportXlsx(const R08_PedidoPDF& request)
{
    throwIfNothingToReport(m_exportXlsx(&request));
    throwIfFailed();
}

R08_TrabalhoImpressao ModuleLoader::print(const R08_PedidoImpressao& request)
{
    R08_TrabalhoImpressao job{};
    throwIfNothingToReport(m_print(&request, &job));
    throwIfFailed();
    return job;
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
    return toAnsiCodePage(text, "the connection parameters");
}

} // namespace host
