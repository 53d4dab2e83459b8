#include "BandedReport.h"

#include "DocumentWriter.h"
#include "Generator.h"
#include "PrintSystem.h"
#include "XlsxWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintDialog>
#include <QApplication>
#include <QComboBox>

namespace report {

BandedReport::BandedReport(QObject* parent) : Report(parent) {}
BandedReport::~BandedReport() = default;

namespace {

// Events are served at least this often while bands are laid out, so that a
// cancel is seen within a few milliseconds at any report size.
constexpr qint64 kEventIntervalMs = 10;

struct Cancelled {};

// A cancelled document keeps the pages published and the nodes that point at them.
void pruneOutline(std::vector<OutlineNode>& nodes, int pages)
{
    std::erase_if(nodes, [pages](const OutlineNode& n) { return n.page >= pages; });
    for (OutlineNode& n : nodes)
        pruneOutline(n.children, pages);
}

} // namespace

std::shared_ptr<Document> BandedReport::generate()
{
    if (m_generating)
        throw ReportError(QStringLiteral("O relatório já está sendo gerado."));
    m_generating = true;
    m_cancelRequested = false;
    auto doc = std::make_shared<Document>();
    doc->setTitle(title);
    doc->setSubject(subject);
    m_document = doc;
    emit documentStarted(doc.get());
    Generator generator(m_layout, *doc);
    if (fixedPrintDateTime.isValid())
        generator.printDateTime = fixedPrintDateTime;
    generator.recordSheets = recordSheets;
    const QEventLoop::ProcessEventsFlags events =
        serveInputWhileGenerating ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    int published = 0;
    generator.onPagePublished = [&, raw = doc.get()](int index) {
        raw->publishPage(index);
        published = index + 1;
        emit statusChanged(QStringLiteral("Gerando página %1...").arg(index + 1));
        QCoreApplication::processEvents(events);
        sinceEvents.restart();
    };
    generator.beforeBand = [&] {
        if (sinceEvents.elapsed() >= kEventIntervalMs) {
            QCoreApplication::processEvents(events);
            sinceEvents.restart();
        }
        if (m_cancelRequested)
            throw Cancelled{};
    };
    try {
        generator.run();
    } catch (const Cancelled&) {
        m_generating = false;
        doc->removePagesFrom(published);
        pruneOutline(doc->outlineRef(), published);
        doc->setCancelled();
        emit statusChanged(QStringLiteral("Geração cancelada: %1 página(s)").arg(published));
        return doc;
    } catch (const std::exception& e) {
        m_generating = false;
        doc->fail(QString::fromUtf8(e.what()));
        emit statusChanged(QString::fromUtf8(e.what()));
        throw;
    } catch (...) {
        m_generating = false;
        doc->fail(QStringLiteral("Erro desconhecido ao gerar o relatório."));
        throw;
    }
    m_generating = false;
    doc->setComplete();
    emit statusChanged(QStringLiteral("%1 página(s)").arg(doc->pageCount()));
    return doc;
}

void BandedReport::cancel()
{
    if (m_generating)
        m_cancelRequested = true;
}

void BandedReport::printTo(Device device, const QString& fileName)
{
    if (device == Device::Screen) {
        generate();
        return;
    }
    // Refuse a bad destination before the events run.
    if (device == Device::Pdf && fileName.isEmpty())
        throw ReportError(QStringLiteral("Nenhum nome de arquivo PDF foi informado."));
    if (device == Device::Xlsx && fileName.isEmpty())
        throw ReportError(QStringLiteral("Nenhum nome de arquivo de planilha foi informado."));
    if (device == Device::Printer) {
        m_lastJob = {};
        resolvePrinter();
    }
    // A spreadsheet needs the sheets recorded, by this generation only.
    const bool recording = recordSheets;
    recordSheets = recording || device == Device::Xlsx;
    std::shared_ptr<Document> doc;
    try {
        doc = generate();
    } catch (...) {
        recordSheets = recording;
        throw;
    }
    recordSheets = recording;
    if (doc->isCancelled())
        return;
    if (device == Device::Pdf)
        exportPdf(*doc, fileName);
    else if (device == Device::Xlsx)
        writeXlsx(*doc, fileName, workbook);
    else
        printDocument(*doc);
}

void BandedReport::exportPdf(const Document& document, const QString& fileName) const
{
    writePdf(document, fileName);
}

QPrinterInfo BandedReport::resolvePrinter() const
{
    if (printerName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw ReportError(QStringLiteral("Nenhuma impressora padrão está configurada neste computador."));
        return info;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        throw ReportError(QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(printerName));
    return info;
}

void BandedReport::printDocument(const Document& document)
{
    m_lastJob = {};
    const QPrinterInfo info = resolvePrinter();
    PrintOptions options;
    if (showPrintDialog && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The dialog starts from the queue's own defaults (its paper among them).
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(title);
        printer.setCopyCount(copies);
        printer.setFromTo(1, document.pageCount());
        QPrintDialog dialog(&printer);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(1, std::max(1, document.pageCount()));
        if (dialog.exec() != QDialog::Accepted)
            return;     // the user gave up printing: nothing to report
        // "Print to file" in the dialog: our PDF, as the export writes it.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
            writePdf(document, printer.outputFileName());
            return;
        }
        options = printOptionsFrom(printer);
        // A queue removed while the dialog was open: the printer keeps the
        // name it had (Qt takes no name it cannot find), so the job would go
        // to another queue than the one chosen. The dialog's list says which.
        const auto* chosen = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        const QString chosenName = chosen ? chosen->currentText() : options.printer;
        if (options.printer.isEmpty() || (chosen && chosenName != options.printer))
            throw ReportError(QStringLiteral("A impressora \"%1\" não foi encontrada.")
                                  .arg(chosenName.isEmpty() ? info.printerName() : chosenName));
    } else {
        options.printer = info.printerName();
        options.copies = copies;
        options.fromPage = fromPage;
        options.toPage = toPage;
    }
    options.title = title;
    m_lastJob = submitPrintJob(document, options);
    emit statusChanged(m_lastJob.status());
}

} // namespace report
