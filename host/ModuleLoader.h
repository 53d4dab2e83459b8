#pragma once
// Loads the module and calls its exports the way the ERP does.

#include "host/SharedLibrary.h"
#include "module/PedidoPDF.h"
#include "platform/Export.h"

#include <stdexcept>
#include <string>

namespace host {

// An export that found nothing to report (a day with no map), told apart
// from a failure; what() is the module's message.
class NothingToReport : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ModuleLoader {
public:
    using DBSyncXEFn = void(R08_CALL*)(void*, void*, const char*);
    using SetEmpresaFn = void(R08_CALL*)(double);
    using ExFormFn = void(R08_CALL*)(void*, unsigned char);
    using LibExitFn = void(R08_CALL*)();
    // Helpers for this host program only (not part of the ERP's contract).
    using ServerClockFn = double(R08_CALL*)();
    using RunEventLoopFn = void(R08_CALL*)();
    using ExportPdfFn = int(R08_CALL*)(const R08_PedidoPDF*);
    using ExportXlsxFn = int(R08_CALL*)(const R08_PedidoPDF*);
    using PrintFn = int(R08_CALL*)(const R08_PedidoImpressao*, R08_TrabalhoImpressao*);
    using LastErrorFn = const char*(R08_CALL*)();

    // Throws std::runtime_error saying why the module cannot be used.
    explicit ModuleLoader(const std::string& path);

    void unload() { m_library.unload(); }

    // Each call ends with std::exception when the entry point failed: the
    // module's own exception (Linux), or its recorded message (Windows).
    // The exports end with NothingToReport when the day has no map.
    void dbSync(const std::string& parameterText);
    void setEmpresa(double company);
    void showForm(bool modal);
    void libExit();
    bool hasServerClock() const { return m_serverClock != nullptr; }
    double serverClock();
    bool hasEventLoop() const { return m_runEventLoop != nullptr; }
    void runEventLoop();
    bool hasPdfExport() const { return m_exportPdf != nullptr; }
    int exportPdf(const R08_PedidoPDF& request);
    bool hasXlsxExport() const { return m_exportXlsx != nullptr; }
    void exportXlsx(const R08_PedidoPDF& request);
    bool hasPrint() const { return m_print != nullptr; }
    R08_TrabalhoImpressao print(const R08_PedidoImpressao& request);

private:
    void throwIfFailed() const;
    void throwIfNothingToReport(int result) const;

    SharedLibrary m_library;
    DBSyncXEFn m_dbSync = nullptr;
    SetEmpresaFn m_setEmpresa = nullptr;
    ExFormFn m_showForm = nullptr;
    LibExitFn m_libExit = nullptr;
    ServerClockFn m_serverClock = nullptr;    // may be absent
    RunEventLoopFn m_runEventLoop = nullptr;  // may be absent
    ExportPdfFn m_exportPdf = nullptr;        // R08_ExportaRelatorioPDF; may be absent
    ExportXlsxFn m_exportXlsx = nullptr;      // R08_ExportaRelatorioPlanilha; may be absent
    PrintFn m_print = nullptr;                // R08_ImprimeRelatorio; may be absent
    LastErrorFn m_lastError = nullptr;        // R08_UltimoErro; may be absent
};

// The parameter text of DBSyncXE: NAME=VALUE lines ending in CR LF, in the
// ANSI code page. Throws std::invalid_argument when a value has a line break
// or a character the code page lacks.
std::string buildParameterText(const std::string& server, const std::string& user,
                               const std::string& password, const std::string& company);

} // namespace host
