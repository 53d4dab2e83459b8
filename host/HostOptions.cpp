#include "host/HostOptions.h"

#include "host/HostPlatform.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace host {
namespace {
// An argument quoted in a message: at most 40 bytes (whole UTF-8 characters),
// control characters as \xNN, "..." where it was cut.
std::string quoted(const std::string& s)
{
    constexpr size_t kLimit = 40;
    size_t end = std::min(s.size(), kLimit);
    while (end < s.size() && end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    std::string out = "\"";
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += char(c);
        }
    }
    return out + (end < s.size() ? "...\"" : "\"");
}

bool isCompanyCode(const std::string& s)
{
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
}

std::string helpText()
{
    return
        "Usage: erp-host [options]\n"
        "\n"
        "Loads the R08 module (libR08.so) the way the ERP does and calls its exports in\n"
        "the host contract's order: DBSyncXE, SetEmpresa, Ex_F_RMapeamentoCamaraResfriamentoV7,\n"
        "LibExit.\n"
        "\n"
        "Options:\n"
        "  --server DIR     database: for the embedded driver, the server folder\n"
        "                   (default: the demo database, build/demo-db); for Oracle,\n"
        "                   the connect identifier\n"
        "  --user NAME      database user (default: DEMO)\n"
        "  --company N      current company code, passed as DEFAULT COMPANY and to\n"
        "                   SetEmpresa (default: 1 on the demo database; elsewhere none,\n"
        "                   and the session company is 0)\n"
        "  --modal          show the report form modally, after the clock check (default)\n"
        "  --non-modal      show the report form non-modally; the host keeps running until\n"
        "                   every window is closed\n"
        "  --headless       no window: connect, prepare the session, SetEmpresa, read the\n"
        "                   server clock and print what was done\n"
        "  --pdf FILE       export the report to a PDF file without a window (implies\n"
        "                   --headless; needs --line and --date); prints the file's path\n"
        "                   and its page count\n"
        "  --xlsx FILE      the same export as a spreadsheet (sheets Report and Resumo)\n"
        "  --print          print the report without a window or a dialog (same options\n"
        "                   as --pdf); prints the printer, the job and the page count\n"
        "                   once the print system has taken the whole job\n"
        "  --printer NAME   the print queue for --print (default: the module's Printer\n"
        "                   setting, else the system's default printer)\n"
        "  --copies N       copies for --print (default 1)\n"
        "  --pages A-B      only pages A to B for --print (a single page: A)\n"
        "  --line N         production line for --pdf (ID_LINHA_PRODUCAO)\n"
        "  --date D         slaughter date for --pdf, dd/mm/yyyy\n"
        "  --destinos A,B   destination codes (\"Habilitação\") for --pdf, one list line each\n"
        "  --lotes N,N      lot sequences for --pdf\n"
        "  --camaras N,N    chamber codes for --pdf\n"
        "  --sem-conforme-para  hide the \"Conforme Para\" columns and lot totals\n"
        "  --assinaturas    print the signature block\n"
        "  --module PATH    the module to load (default: module/libR08.so of this build;\n"
        "                   on Windows R81665_SE16149.dll beside erp-host.exe)\n"
        "  --sessions N     load, use and unload the module N times in this process, as an\n"
        "                   ERP that loads it for each report does (default 1)\n"
        "  --help           this text\n"
        "\n"
        "Password: taken from the environment variable ERP_PASSWORD, otherwise asked for\n"
        "on the terminal without echo. It is never read from the command line. For the\n"
        "demo database alone, the demo user's password \"demo\" is the default.\n"
        "\n"
        "Exit status: 0 done; 1 a bad option, no module to load, no display or no\n"
        "password; 2 the module refused or failed a step (its message is printed: a\n"
        "wrong password, a bad list line, an unwritable file); 3 an export's day has\n"
        "nothing to report (no file is written, nothing printed).\n"
        "\n"
        "Module settings (driver, role password, printer) are read by the module from\n"
        "r08.ini beside libR08.so; see README.md.\n";
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    auto value = [&](int& i, const std::string& name) -> std::string {
        if (i + 1 >= argc)
            throw std::invalid_argument("option " + name + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--server")
            o.serverDir = value(i, a);
        else if (a == "--user")
            o.user = value(i, a);
        else if (a == "--company") {
            o.company = value(i, a);
            if (!isCompanyCode(*o.company))
                throw std::invalid_argument("--company needs a whole number, got " + quoted(*o.company));
        } else if (a == "--modal")
            o.modal = true;
        else if (a == "--non-modal")
            o.modal = false;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--pdf")
            o.pdfFile = value(i, a);
        else if (a == "--print")
            o.print = true;
        else if (a == "--printer") {
            o.printer = value(i, a);
            if (o.printer.empty())
                throw std::invalid_argument("--printer needs a name");
        } else if (a == "--copies") {
            const std::string n = value(i, a);
            if (!isCompanyCode(n) || std::stoi(n) < 1)
                throw std::invalid_argument("--copies needs a whole number from 1, got " + quoted(n));
            o.copies = std::stoi(n);
        } else if (a == "--pages") {
            const std::string r = value(i, a);
            const size_t dash = r.find('-');
            const std::string from = r.substr(0, dash), to = dash == std::string::npos ? from : r.substr(dash + 1);
            if (!isCompanyCode(from) || !isCompanyCode(to) || std::stoi(from) < 1 || std::stoi(to) < std::stoi(from))
                throw std::invalid_argument("--pages needs a range of pages A-B from 1, A not after B, got " + quoted(r));
            o.fromPage = std::stoi(from);
            o.toPage = std::stoi(to);
        } else if (a == "--line")
            o.line = value(i, a);
        else if (a == "--date")
            o.date = value(i, a);
        else if (a == "--xlsx")
            o.xlsxFile = value(i, a);
        else if (a == "--destinos")
            o.destinos = value(i, a);
        else if (a == "--lotes")
            o.lotes = value(i, a);
        else if (a == "--camaras")
            o.camaras = value(i, a);
        else if (a == "--sem-conforme-para")
            o.conformePara = false;
        else if (a == "--assinaturas")
            o.assinaturas = true;
        else if (a == "--sessions") {
            const std::string n = value(i, a);
            if (!isCompanyCode(n) || std::stoi(n) < 1)
                throw std::invalid_argument("--sessions needs a whole number from 1, got \"" + n + "\"");
            o.sessions = std::stoi(n);
        } else if (a == "--module")
            o.modulePath = value(i, a);
        else if (a == "--password" || a.rfind("--password=", 0) == 0)
            throw std::invalid_argument("a password is never taken from the command line; set ERP_PASSWORD or type it at the prompt");
        else
            throw std::invalid_argument("unknown option " + quoted(a) + " (see --help)");
    }
    if (o.modulePath.empty())
        o.modulePath = defaultModulePath();
    if (o.serverDir.empty())
        o.serverDir = defaultServerDir();
    if (o.user.empty())
        throw std::invalid_argument("--user needs a name");
    const bool reportOption = !o.line.empty() || !o.date.empty() || !o.destinos.empty() || !o.lotes.empty()
        || !o.camaras.empty() || !o.conformePara || o.assinaturas;
    if (int(!o.pdfFile.empty()) + int(!o.xlsxFile.empty()) + int(o.print) > 1)
        throw std::invalid_argument("--pdf, --xlsx and --print are three requests: give one");
    if (reportOption && o.pdfFile.empty() && o.xlsxFile.empty() && !o.print)
        throw std::invalid_argument("--line, --date and the list options go with --pdf FILE or --print");
    if (!o.print && (!o.printer.empty() || o.copies != 1 || o.fromPage != 0))
        throw std::invalid_argument("--printer, --copies and --pages go with --print");
    if (!o.pdfFile.empty() || !o.xlsxFile.empty() || o.print) {
        if (o.line.empty() || o.date.empty())
            throw std::invalid_argument(std::string(o.print ? "--print" : "--pdf") + " needs --line N and --date dd/mm/yyyy");
        if (!isCompanyCode(o.line))
            throw std::invalid_argument("--line needs a whole number, got " + quoted(o.line));
        o.headless = true;
    }
    return o;
}

std::string listAsLines(const std::string& commaSeparated)
{
    std::string lines = commaSeparated;
    for (char& c : lines)
        if (c == ',')
            c = '\n';
    return lines;
}

} // namespace host
