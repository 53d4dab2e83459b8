// Printing through CUPS: the queue takes PDF as its job format, so it gets
// the file our own writer makes (the same bytes as the PDF export), streamed
// from memory, with the user's choices as IPP job options. CUPS's filters
// then do copies, ranges, sides and paper for the printer's driver.
#include "PrintSystem.h"

#include "ReportError.h"
#include "PdfWriter.h"

#include <QBuffer>
#include <QUrl>

#include <cups/cups.h>

namespace report {

namespace {

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// What the queue's administrator said of it ("sem papel"), when anything.
QString stateMessage(const QString& printer)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/printers/" + QUrl::toPercentEncoding(printer);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString message;
    if (ipp_attribute_t* a = response ? ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT) : nullptr)
        message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
    ippDelete(response);
    return message;
}

// A refusal of the scheduler's, named for the user.
[[noreturn]] void refuse(const QString& printer, ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        throw ReportError(QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(printer));
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: {
        const QString why = stateMessage(printer);
        throw ReportError(QStringLiteral("A impressora \"%1\" não está aceitando trabalhos de impressão%2")
                              .arg(printer, why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": %1.").arg(why)));
    }
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        throw ReportError(QStringLiteral("O sistema de impressão não respondeu; o relatório não foi enviado à "
                                         "impressora \"%1\" (%2).").arg(printer, lastCupsError()));
    default:
        throw ReportError(QStringLiteral("A impressora \"%1\" recusou o trabalho de impressão (%2).")
                              .arg(printer, lastCupsError()));
    }
}

// Job options, freed with the request.
struct Options {
    int count = 0;
    cups_option_t* list = nullptr;
    ~Options() { cupsFreeOptions(count, list); }
    void add(const char* name, const QByteArray& value) { count = cupsAddOption(name, value.constData(), count, &list); }
};

// False when the scheduler answers that it has no such queue (a queue
// removed is not always reported as such by the job's refusal).
bool exists(const QByteArray& printer)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.constData(), nullptr);
    if (dest) {
        cupsFreeDests(1, dest);
        return true;
    }
    // Another failure (the scheduler not answering) says nothing of the queue.
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND;
}

// True when the queue is stopped (it holds jobs until started again).
bool stopped(const QByteArray& printer)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.constData(), nullptr);
    if (!dest)
        return false;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool isStopped = state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
    cupsFreeDests(1, dest);
    return isStopped;
}

} // namespace

PrintedJob submitPrintJob(const Document& document, const PrintOptions& o)
{
    const auto [first, last] = pageSpan(document, o);
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    writePdfDocument(document, pdf);

    Options options;
    options.add("copies", QByteArray::number(std::max(1, o.copies)));
    options.add("multiple-document-handling", o.collate ? "separate-documents-collated-copies"
                                                        : "separate-documents-uncollated-copies");
    if (first > 0 || last < document.pageCount() - 1)
        options.add("page-ranges", QByteArray::number(first + 1) + '-' + QByteArray::number(last + 1));
    options.add("sides", o.duplex == Duplex::LongSide    ? "two-sided-long-edge"
                         : o.duplex == Duplex::ShortSide ? "two-sided-short-edge"
                                                         : "one-sided");
    if (!o.paper.isEmpty())
        options.add("media", o.paper.toUtf8());

    const QByteArray printer = o.printer.toUtf8();
    const QByteArray title = o.title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), options.count,
                                  options.list);
    if (job == 0) {
        const ipp_status_t status = cupsLastError();
        refuse(o.printer, exists(printer) ? status : IPP_STATUS_ERROR_NOT_FOUND);
    }
    auto abandon = [&] {
        const ipp_status_t status = cupsLastError();
        const QString reason = lastCupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        // The cancel's own status must not hide the refusal's.
        if (status == IPP_STATUS_OK)
            throw ReportError(QStringLiteral("A impressora \"%1\" recusou o trabalho de impressão (%2).")
                                  .arg(o.printer, reason));
        refuse(o.printer, status);
    };
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        abandon();
    const QByteArray& bytes = pdf.data();
    constexpr qsizetype kChunk = 256 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kChunk) {
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData() + at,
                                 size_t(std::min(kChunk, bytes.size() - at))) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
            abandon();
        }
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) != IPP_STATUS_OK)
        abandon();
    return PrintedJob{o.printer, job, last - first + 1, stopped(printer)};
}

} // namespace report
