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
#include <dlfcn.h>

namespace report {

namespace {

// CUPS's client library, opened when the first job is sent: a module that
// only previews and exports does not load it, nor the score of libraries it
// brings (TLS, Kerberos, Avahi), a few milliseconds of every start.
struct CupsLibrary {
    decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
    decltype(&::cupsLastError) cupsLastError = nullptr;
    decltype(&::ippNewRequest) ippNewRequest = nullptr;
    decltype(&::ippAddString) ippAddString = nullptr;
    decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
    decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
    decltype(&::ippGetString) ippGetString = nullptr;
    decltype(&::ippDelete) ippDelete = nullptr;
    decltype(&::cupsFreeOptions) cupsFreeOptions = nullptr;
    decltype(&::cupsAddOption) cupsAddOption = nullptr;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::cupsGetOption) cupsGetOption = nullptr;
    decltype(&::cupsCreateJob) cupsCreateJob = nullptr;
    decltype(&::cupsCancelJob2) cupsCancelJob2 = nullptr;
    decltype(&::cupsStartDocument) cupsStartDocument = nullptr;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
    decltype(&::cupsFinishDocument) cupsFinishDocument = nullptr;
};

const CupsLibrary& cups()
{
    // Kept open for the process: a job's library stays for the next.
    static const CupsLibrary library = [] {
        void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw ReportError(QStringLiteral("O sistema de impressão (CUPS) não está instalado: %1.")
                                  .arg(QString::fromLocal8Bit(dlerror())));
        CupsLibrary l;
        const auto find = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            if (!function)
                throw ReportError(QStringLiteral("O sistema de impressão (CUPS) instalado não tem %1.").arg(QLatin1String(name)));
        };
        find(l.cupsLastErrorString, "cupsLastErrorString");
        find(l.cupsLastError, "cupsLastError");
        find(l.ippNewRequest, "ippNewRequest");
        find(l.ippAddString, "ippAddString");
        find(l.cupsDoRequest, "cupsDoRequest");
        find(l.ippFindAttribute, "ippFindAttribute");
        find(l.ippGetString, "ippGetString");
        find(l.ippDelete, "ippDelete");
        find(l.cupsFreeOptions, "cupsFreeOptions");
        find(l.cupsAddOption, "cupsAddOption");
        find(l.cupsGetNamedDest, "cupsGetNamedDest");
        find(l.cupsFreeDests, "cupsFreeDests");
        find(l.cupsGetOption, "cupsGetOption");
        find(l.cupsCreateJob, "cupsCreateJob");
        find(l.cupsCancelJob2, "cupsCancelJob2");
        find(l.cupsStartDocument, "cupsStartDocument");
        find(l.cupsWriteRequestData, "cupsWriteRequestData");
        find(l.cupsFinishDocument, "cupsFinishDocument");
        return l;
    }();
    return library;
}

QString lastCupsError()
{
    return QString::fromUtf8(cups().cupsLastErrorString());
}

// What the queue's administrator said of it ("sem papel"), when anything.
QString stateMessage(const QString& printer)
{
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/printers/" + QUrl::toPercentEncoding(printer);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    ipp_t* response = cups().cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString message;
    if (ipp_attribute_t* a = response ? cups().ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT) : nullptr)
        message = QString::fromUtf8(cups().ippGetString(a, 0, nullptr)).trimmed();
    cups().ippDelete(response);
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
    ~Options() { cups().cupsFreeOptions(count, list); }
    void add(const char* name, const QByteArray& value) { count = cups().cupsAddOption(name, value.constData(), count, &list); }
};

// False when the scheduler answers that it has no such queue (a queue
// removed is not always reported as such by the job's refusal).
bool exists(const QByteArray& printer)
{
    cups_dest_t* dest = cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.constData(), nullptr);
    if (dest) {
        cups().cupsFreeDests(1, dest);
        return true;
    }
    // Another failure (the scheduler not answering) says nothing of the queue.
    return cups().cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cups().cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND;
}

// True when the queue is stopped (it holds jobs until started again).
bool stopped(const QByteArray& printer)
{
    cups_dest_t* dest = cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.constData(), nullptr);
    if (!dest)
        return false;
    const char* state = cups().cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool isStopped = state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
    cups().cupsFreeDests(1, dest);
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
    const int job = cups().cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), options.count,
                                  options.list);
    if (job == 0) {
        const ipp_status_t status = cups().cupsLastError();
        refuse(o.printer, exists(printer) ? status : IPP_STATUS_ERROR_NOT_FOUND);
    }
    auto abandon = [&] {
        const ipp_status_t status = cups().cupsLastError();
        const QString reason = lastCupsError();
        cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        // The cancel's own status must not hide the refusal's.
        if (status == IPP_STATUS_OK)
            throw ReportError(QStringLiteral("A impressora \"%1\" recusou o trabalho de impressão (%2).")
                                  .arg(o.printer, reason));
        refuse(o.printer, status);
    };
    if (cups().cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        abandon();
    const QByteArray& bytes = pdf.data();
    constexpr qsizetype kChunk = 256 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kChunk) {
        if (cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData() + at,
                                 size_t(std::min(kChunk, bytes.size() - at))) != HTTP_STATUS_CONTINUE) {
            cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
            abandon();
        }
    }
    if (cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) != IPP_STATUS_OK)
        abandon();
    return PrintedJob{o.printer, job, last - first + 1, stopped(printer)};
}

} // namespace report
