#include "PrintSystem.h"

#include "ReportError.h"

#include <QPrinter>

#include <algorithm>

namespace report {

QString PrintedJob::status() const
{
    const QString job = this->job > 0 ? QStringLiteral("Trabalho %1").arg(this->job) : QStringLiteral("Trabalho");
    if (held)
        return QStringLiteral("%1 na fila da impressora \"%2\", que está parada (%3 página(s))")
            .arg(job, printer).arg(pages);
    return QStringLiteral("%1 enviado à impressora \"%2\" (%3 página(s))").arg(job, printer).arg(pages);
}

QString PrintedJob::warning() const
{
    if (!held)
        return {};
    return QStringLiteral("A impressora \"%1\" está parada: o trabalho %2 ficou na fila e será impresso "
                          "quando ela voltar a funcionar.").arg(printer).arg(job);
}

PrintOptions printOptionsFrom(const QPrinter& printer)
{
    PrintOptions o;
    o.printer = printer.printerName();
    o.title = printer.docName();
    o.copies = std::max(1, printer.copyCount());
    o.collate = printer.collateCopies();
    if (printer.printRange() == QPrinter::PageRange) {
        o.fromPage = printer.fromPage();
        o.toPage = printer.toPage();
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: o.duplex = Duplex::LongSide; break;
    case QPrinter::DuplexShortSide: o.duplex = Duplex::ShortSide; break;
    // "Auto" turns on the side that keeps a landscape page upright.
    case QPrinter::DuplexAuto:
        o.duplex = printer.pageLayout().orientation() == QPageLayout::Landscape ? Duplex::ShortSide
                                                                               : Duplex::LongSide;
        break;
    case QPrinter::DuplexNone: break;
    }
    o.paper = printer.pageLayout().pageSize().key();
    return o;
}

std::pair<int, int> pageSpan(const Document& document, const PrintOptions& o)
{
    const int count = document.pageCount();
    const int first = o.fromPage > 0 ? o.fromPage : 1;
    const int last = o.toPage > 0 ? std::min(o.toPage, count) : count;
    if (count == 0 || first > count || first > last || o.fromPage < 0 || o.toPage < 0)
        throw ReportError(QStringLiteral("As páginas %1 a %2 não existem no relatório, que tem %3 página(s).")
                              .arg(o.fromPage).arg(o.toPage).arg(count));
    return {first - 1, last - 1};
}

} // namespace report
