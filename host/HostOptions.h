#pragma once
// Command line of the host program. The password never comes from here.

#include <optional>
#include <string>

namespace host {

// The program's exit status, as the help text documents it.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;            // bad options, no module, no display, no password
constexpr int kExitRefused = 2;          // the module refused or failed a step (its message printed)
constexpr int kExitNothingToReport = 3;  // an export's day has no map; no file written

struct Options {
    std::string modulePath;          // --module; default: beside the host's build
    std::string serverDir;           // --server; default: the demo database
    std::string user = "DEMO";       // --user
    std::optional<std::string> company;  // --company
    bool modal = true;               // --modal / --non-modal
    bool headless = false;           // --headless
    std::string pdfFile;             // --pdf (with --line, --date): headless report export
    std::string xlsxFile;            // --xlsx: the same export as a spreadsheet
    bool print = false;              // --print: the same request on a printer, no dialog
    std::string printer;             // --printer NAME; empty: the module's Printer setting
    int copies = 1;                  // --copies N
    int fromPage = 0;                // --pages A-B; 0 and 0: every page
    int toPage = 0;
    std::string line;
    std::string date;
    std::string destinos;            // --destinos A,B: one list line per piece
    std::string lotes;               // --lotes N,N
    std::string camaras;             // --camaras N,N
    bool conformePara = true;        // --sem-conforme-para turns it off
    bool assinaturas = false;        // --assinaturas
    int sessions = 1;                // --sessions N: load, use and unload the module N times
    bool help = false;
};

// Throws std::invalid_argument with a message for the user.
Options parseOptions(int argc, char** argv);
// A comma-separated option as memo text: one line per piece, kept as typed.
std::string listAsLines(const std::string& commaSeparated);
std::string helpText();

} // namespace host
