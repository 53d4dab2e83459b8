// erp-host: loads the R08 module and drives it the way the ERP does.

#include "host/HostOptions.h"
#include "host/HostPlatform.h"
#include "host/ModuleLoader.h"

#include <chrono>
#include <fstream>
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
#include <vector>

namespace {

std::string promptPassword(const std::string& user)
{
    if (!host::inputIsTerminal())
        throw std::invalid_argument("no password: set ERP_PASSWORD (there is no terminal to ask on)");
    std::cerr << "Password for " << user << ": " << std::flush;
    std::string pw = host::readHiddenLine();
    std::cerr << "\n";
    return pw;
}

bool isDemo(const host::Options& o)
{
    return host::canonicalPath(o.serverDir) == host::canonicalPath(host::defaultServerDir());
}

std::string password(const host::Options& o)
{
    if (auto env = host::environmentUtf8("ERP_PASSWORD"))
        return *env;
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
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", std::gmtime(&t));
    return buf;
}

void scrub(std::string& s)
{
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

// The host's own steps, appended to the file R08_TIMINGS names (benchmarks).
void recordTiming(const char* step, std::chrono::steady_clock::time_point since)
{
    const char* path = std::getenv("R08_TIMINGS");
    if (!path || !*path)
        return;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    std::ofstream(path, std::ios::app) << step << "\t1\t" << s << "\n";
}

int fail(const std::string& step, const std::exception& e)
{
    std::cerr << "erp-host: " << step << " failed: " << e.what() << "\n";
    return host::kExitRefused;
}

// The report's choices as the module reads them (the export's and the
// print's alike), from the command line; the lists it points to live with it.
class ReportRequest {
public:
    ReportRequest(const host::Options& o, const char* file)
        : m_destinos(host::listAsLines(o.destinos)), m_lotes(host::listAsLines(o.lotes)),
          m_camaras(host::listAsLines(o.camaras)),
          m_pedido{file, std::strtod(o.line.c_str(), nullptr), o.date.c_str(), m_destinos.c_str(), m_lotes.c_str(),
                   m_camaras.c_str(), static_cast<unsigned char>(o.conformePara),
                   static_cast<unsigned char>(o.assinaturas)}
    {
    }
    ReportRequest(const ReportRequest&) = delete;
    ReportRequest& operator=(const ReportRequest&) = delete;
    const R08_PedidoPDF& pedido() const { return m_pedido; }

private:
    std::string m_destinos, m_lotes, m_camaras;
    R08_PedidoPDF m_pedido;
};

} // namespace

// One life of the module in this process: load, connect, the request,
// LibExit, unload. Returns the program's exit code.
static int runSession(const host::Options& o, const std::string& text)
{
    std::unique_ptr<host::ModuleLoader> module;
    auto clock = std::chrono::steady_clock::now();
    try {
        module = std::make_unique<host::ModuleLoader>(o.modulePath);
        recordTiming("module load", clock);
    } catch (const std::exception& e) {
        std::cerr << "erp-host: " << e.what() << "\n";
        return host::kExitUsage;
    }
    std::cout << "erp-host: loaded " << o.modulePath << "\n";

    int rc = 0;
    const char* step = "DBSyncXE";
    try {
        clock = std::chrono::steady_clock::now();
        module->dbSync(text);
        recordTiming("connect and session", clock);
        std::cout << "erp-host: connected to " << o.serverDir << " as " << o.user
                  << "; session prepared (role, language settings, company "
                  << o.company.value_or("0") << ")\n";
        if (o.company) {
            step = "SetEmpresa";
            module->setEmpresa(std::strtod(o.company->c_str(), nullptr));
            std::cout << "erp-host: SetEmpresa(" << *o.company << ")\n";
        }
        if (!o.xlsxFile.empty() || !o.pdfFile.empty()) {
            const bool pdf = !o.pdfFile.empty();
            const std::string& file = pdf ? o.pdfFile : o.xlsxFile;
            step = pdf ? "the PDF export" : "the spreadsheet export";
            if (pdf ? !module->hasPdfExport() : !module->hasXlsxExport())
                throw std::runtime_error(pdf ? "this module has no PDF export (R08_ExportaRelatorioPDF)"
                                             : "this module has no spreadsheet export (R08_ExportaRelatorioPlanilha)");
            const ReportRequest request(o, file.c_str());
            if (pdf) {
                clock = std::chrono::steady_clock::now();
                const int pages = module->exportPdf(request.pedido());
                recordTiming("report request (form, statements, layout, PDF)", clock);
                std::cout << "erp-host: wrote " << host::canonicalPath(file) << " (" << pages << (pages == 1 ? " page" : " pages") << ")\n";
            } else {
                module->exportXlsx(request.pedido());
                std::cout << "erp-host: wrote " << host::canonicalPath(file) << "\n";
            }
        } else if (o.print) {
            step = "printing";
            if (!module->hasPrint())
                throw std::runtime_error("this module cannot print without a window (R08_ImprimeRelatorio)");
            const ReportRequest request(o, nullptr);
            const R08_PedidoImpressao pedido{request.pedido(), o.printer.c_str(), o.copies, o.fromPage, o.toPage};
            clock = std::chrono::steady_clock::now();
            const R08_TrabalhoImpressao job = module->print(pedido);
            recordTiming("report request (form, statements, layout, print job)", clock);
            std::cout << "erp-host: printer " << job.impressora << ", job " << job.trabalho << " ("
                      << job.paginas << (job.paginas == 1 ? " page" : " pages")
                      << (o.copies > 1 ? ", " + std::to_string(o.copies) + " copies" : std::string()) << ")\n";
            if (job.parado)
                std::cerr << "erp-host: the printer " << job.impressora
                          << " is stopped: the job waits in its queue\n";
        } else if (o.headless) {
            if (module->hasServerClock()) {
                step = "reading the server clock";
                std::cout << "erp-host: server clock " << dayCountText(module->serverClock()) << "\n";
            }
            std::cout << "erp-host: headless run: no report form shown\n";
        } else {
            step = "Ex_F_RMapeamentoCamaraResfriamentoV7";
            module->showForm(o.modal);
            std::cout << "erp-host: report form " << (o.modal ? "closed" : "shown non-modally") << "\n";
            if (!o.modal)
                host::runMessageLoop([&] {
                    if (module->hasEventLoop())
                        module->runEventLoop();
                });
        }
    } catch (const host::NothingToReport& e) {
        std::cerr << "erp-host: " << step << ": nothing to report: " << e.what() << "\n";
        rc = host::kExitNothingToReport;
    } catch (const std::exception& e) {
        rc = fail(step, e);
    }
    try {
        module->libExit();
    } catch (const std::exception& e) {
        rc = fail("LibExit", e);
    }
    module->unload();
    std::cout << "erp-host: module unloaded\n";
    return rc;
}

int main(int argc, char** argv)
{
    host::Options o;
    try {
        std::vector<std::string> args = host::utf8Arguments(argc, argv);
        std::vector<char*> argp;
        for (std::string& a : args)
            argp.push_back(a.data());
        argp.push_back(nullptr);
        o = host::parseOptions(int(args.size()), argp.data());
    } catch (const std::exception& e) {
        std::cerr << "erp-host: " << e.what() << "\n";
        return host::kExitUsage;
    }
    if (o.help) {
        std::cout << host::helpText();
        return 0;
    }
    if (o.headless) {
        host::setEnvironmentDefault("QT_QPA_PLATFORM", "offscreen");
    } else if (!host::hasDisplay()) {
        std::cerr << "erp-host: no display to show the report form on; use --headless\n";
        return host::kExitUsage;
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
        return host::kExitUsage;
    }

    // An ERP may load and unload the module for each report: --sessions N
    // does it N times in this process.
    int rc = 0;
    for (int i = 0; i < o.sessions && rc == 0; ++i)
        rc = runSession(o, text);
    scrub(text);
    return rc;
}
