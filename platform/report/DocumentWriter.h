#pragma once
// Sends a generated document to a device: a PDF file (written by PdfWriter),
// a printer and PNG images (painted by paintPage). Failures throw
// ReportError with a message for the user.

#include "PageModel.h"
#include "ReportError.h"

#include <QImage>

class QPrinter;

namespace report {

// Writes the whole document; a failure leaves no file (nor part of one) behind.
void writePdf(const Document& document, const QString& fileName);

// Prints pages fromPage..toPage (1-based, 0: all) on a printer already set up.
void printDocument(const Document& document, QPrinter& printer, int fromPage = 0, int toPage = 0);

QImage renderPage(const Page& page, double dpi);

// One PNG file per page: `baseName`-1.png, -2.png, ...
void writePngPages(const Document& document, const QString& baseName, double dpi = 150);

} // namespace report
