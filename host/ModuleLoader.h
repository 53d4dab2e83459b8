#pragma once
// Loads the module with dlopen and resolves its exports.

#include "module/PedidoPDF.h"

#include <string>

namespace host {

class ModuleLoader {
public:
    using DBSyncXEFn = void (*)(void*, void*, const char*);
    using SetEmpresaFn = void (*)(double);
    using ExFormFn = void (*)(void*, unsigned char);
    using LibExitFn = void (*)();
    // Helpers for this host program only (not part of the ERP's contract).
    using ServerClockFn = double (*)();
    using RunEventLoopFn = void (*)();
    using ExportPdfFn = int (*)(const R08_PedidoPDF*);
    using ExportXlsxFn = void (*)(const R08_PedidoPDF*);

    // Throws std::runtime_error with dlerror()'s text.
    explicit ModuleLoader(const std::string& path);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    void unload();

    DBSyncXEFn DBSyncXE = nullptr;
    SetEmpresaFn SetEmpresa = nullptr;
    ExFormFn Ex_F_RMapeamentoCamaraResfriamentoV7 = nullptr;
    LibExitFn LibExit = nullptr;
    ServerClockFn serverClock = nullptr;      // may be absent
    RunEventLoopFn runEventLoop = nullptr;    // may be absent
    ExportPdfFn exportPdf = nullptr;          // R08_ExportaRelatorioPDF; may be absent
    ExportXlsxFn exportXlsx = nullptr;        // R08_ExportaRelatorioPlanilha; may be absent

private:
    void* m_handle = nullptr;
};

// The parameter text of DBSyncXE: NAME=VALUE lines ending in CR LF, in the
// ANSI code page (Windows-1252). Throws std::invalid_argument when a value has
// a line break or a character the code page lacks.
std::string buildParameterText(const std::string& server, const std::string& user,
                               const std::string& password, const std::string& company);

} // namespace host
