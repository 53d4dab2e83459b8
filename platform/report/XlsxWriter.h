#pragma once
// Writes the sheets a report yielded (Document::sheets) as an .xlsx workbook.

#include "PageModel.h"

namespace report {

// One worksheet per sheet: a bold header row, frozen, with an autofilter;
// numbers stored as numbers, dates as dates. Written to a temporary file
// beside `fileName` and renamed into place, so that a failure leaves no file
// (nor part of one) behind. Throws ReportError with a message for the user.
void writeXlsx(const Document& document, const QString& fileName, const WorkbookProperties& properties);

} // namespace report
