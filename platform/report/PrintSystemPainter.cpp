// Printing where there is no CUPS: the pages painted on a QPrinter, which
// speaks to the system's own print queues.
#include "PrintSystem.h"

#include "DocumentWriter.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace report {

PrintedJob submitPrintJob(const Document& document, const PrintOptions& o)
{
    const auto [first, last] = pageSpan(document, o);
    const QPrinterInfo info = QPrinterInfo::printerInfo(o.printer);
    if (info.isNull())
        throw ReportError(QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(o.printer));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(o.title);
    printer.setCopyCount(o.copies);
    printer.setCollateCopies(o.collate);
    printer.setDuplex(o.duplex == Duplex::LongSide    ? QPrinter::DuplexLongSide
                      : o.duplex == Duplex::ShortSide ? QPrinter::DuplexShortSide
                                                      : QPrinter::DuplexNone);
    printDocument(document, printer, first + 1, last + 1);
    return PrintedJob{o.printer, 0, last - first + 1, false};
}

} // namespace report
