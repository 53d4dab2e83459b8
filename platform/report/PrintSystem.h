#pragma once
// Sends a generated document to a print queue. One implementation per
// system, chosen by the build: where CUPS runs, the queue is handed the PDF
// our own writer makes, with the print dialog's choices as job options
// (PrintSystemCups.cpp); elsewhere the pages are painted on a QPrinter
// (PrintSystemPainter.cpp).

#include "PageModel.h"

#include <QString>

#include <utility>

class QPrinter;

namespace report {

enum class Duplex { None, LongSide, ShortSide };

// What the user chose for one print job.
struct PrintOptions {
    QString printer;            // the queue's name
    QString title;              // the job's name in the queue
    int copies = 1;
    bool collate = true;
    int fromPage = 0;           // 1-based; 0 and 0: every page
    int toPage = 0;
    Duplex duplex = Duplex::None;
    QString paper;              // a page size's key ("A4"); empty: the printer's default
};

// What the print system did with a job it accepted whole.
struct PrintedJob {
    QString printer;
    int job = 0;                // the queue's job number; 0 where the system gives none
    int pages = 0;              // pages of one copy
    bool held = false;          // the queue is stopped: the job waits in it
    // The job's state in the form's words.
    QString status() const;
    // For a held job, what the user must know; empty otherwise.
    QString warning() const;
};

// The choices a print dialog left on `printer`.
PrintOptions printOptionsFrom(const QPrinter& printer);

// Checks the range against the document: the pages first..last (0-based) it
// names. Throws ReportError when it names no page of the document.
std::pair<int, int> pageSpan(const Document& document, const PrintOptions& options);

// Sends the pages to the queue and returns once the system has taken the
// whole job. Throws ReportError naming the printer when the queue does not
// exist, refuses jobs or the print system cannot be reached; nothing of the
// job is left in the queue then.
PrintedJob submitPrintJob(const Document& document, const PrintOptions& options);

} // namespace report
