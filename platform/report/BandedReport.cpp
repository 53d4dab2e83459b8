#include "BandedReport.h"

#include "DocumentWriter.h"
#include "Generator.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintDialog>
#include <QApplication>

namespace report {

BandedReport::BandedReport(QObject* parent) : Report(parent) {}
BandedReport::~BandedReport() = default;

std::shared_ptr<Document> BandedReport::generate()
{
    if (m_generating)
        throw ReportError(QStringLiteral("O relatório já está sendo gerado."));
    m_generating = true;
    auto doc = std::make_shared<Document>();
    doc->setTitle(title);
    m_document = doc;
    emit documentStarted(doc.get());
    Generator generator(m_layout, *doc);
    if (fixedPrintDateTime.isValid())
        generator.printDateTime = fixedPrintDateTime;
    generator.onPagePublished = [this, raw = doc.get()](int index) {
        raw->publishPage(index);
        emit statusChanged(QStringLiteral("Gerando página %1...").arg(index + 1));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        generator.run();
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

void BandedReport::print()
{
    const QString device = deviceType();
    const bool toPrinter = device.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0;
    const bool toPdf = device.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0;
    if (!toPrinter && !toPdf) {
        generate();
        return;
    }
    // Refuse a bad destination before the events run.
    if (toPdf && textFileName.isEmpty())
        throw ReportError(QStringLiteral("Nenhum nome de arquivo PDF foi informado."));
    if (toPrinter)
        resolvePrinter();
    auto doc = generate();
    if (toPdf)
        exportPdf(*doc, textFileName);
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
    QPrinter printer(resolvePrinter(), QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setFromTo(1, document.pageCount());
    if (showPrintDialog && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QPrintDialog dialog(&printer);
        dialog.setMinMax(1, std::max(1, document.pageCount()));
        if (dialog.exec() != QDialog::Accepted)
            return;     // the user gave up printing: nothing to report
    }
    report::printDocument(document, printer, printer.fromPage(), printer.toPage());
}

} // namespace report
