#include "DocumentWriter.h"

#include "PdfOutline.h"
#include "Report.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QThread>

#include <exception>
#include <thread>
#include <vector>

namespace report {

namespace {

QPageLayout layoutFor(const Page& page)
{
    const QPageLayout::Orientation orientation =
        page.size.width() > page.size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // QPageSize is always portrait; the orientation turns it.
    const QPageSize portrait(QSizeF(std::min(page.size.width(), page.size.height()),
                                    std::max(page.size.width(), page.size.height())),
                             QPageSize::Millimeter);
    return QPageLayout(portrait, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QString cannotWrite(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, reason);
}

// Pages first..last-1 as one PDF in memory. Throws ReportError (the reason
// only) when the PDF engine does not start.
QByteArray pdfOfPages(const Document& document, int first, int last)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    constexpr int dpi = 720;
    writer.setResolution(dpi);
    writer.setCreator(QStringLiteral("R08"));
    writer.setTitle(document.title());
    if (first < last)
        writer.setPageLayout(layoutFor(document.page(first)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("o gerador de PDF não iniciou"));
    const double scale = dpi / 25.4;
    PaintFonts fonts;
    for (int i = first; i < last; ++i) {
        const Page& page = document.page(i);
        if (i > first) {
            if (page.size != document.page(i - 1).size)
                writer.setPageLayout(layoutFor(page));
            writer.newPage();
        }
        paintPage(painter, page, scale, fonts);
    }
    painter.end();
    buffer.close();
    return pdf;
}

// Below this many pages a second thread and the join cost more than they save.
constexpr int kPagesForTwoThreads = 8;

} // namespace

void writePdf(const Document& document, const QString& fileName)
{
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("Nenhum nome de arquivo PDF foi informado."));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(cannotWrite(fileName, file.errorString()));
    // Drawn into memory first, then written with the bookmarks onto the save
    // file's temporary copy: the file itself appears only complete. A long document is drawn in two
    // halves on two threads (most of the time is the PDF engine compressing
    // page streams) and the halves joined.
    const int pages = document.pageCount();
    const int split = pages >= kPagesForTwoThreads && QThread::idealThreadCount() > 1 ? pages / 2 : pages;
    std::vector<QByteArray> parts(split < pages ? 2 : 1);
    try {
        std::exception_ptr secondError;
        std::thread second;
        if (split < pages) {
            second = std::thread([&] {
                try {
                    parts[1] = pdfOfPages(document, split, pages);
                } catch (...) {
                    secondError = std::current_exception();
                }
            });
        }
        std::exception_ptr firstError;
        try {
            parts[0] = pdfOfPages(document, 0, split);
        } catch (...) {
            firstError = std::current_exception();
        }
        if (second.joinable())
            second.join();
        if (firstError)
            std::rethrow_exception(firstError);
        if (secondError)
            std::rethrow_exception(secondError);
        writeJoinedPdf(parts, document.outline(), file);
    } catch (const ReportError& e) {
        file.cancelWriting();
        throw ReportError(cannotWrite(fileName, e.message()));
    }
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw ReportError(cannotWrite(fileName, reason));
    }
    if (!file.commit())
        throw ReportError(cannotWrite(fileName, file.errorString()));
}

void printDocument(const Document& document, QPrinter& printer, int fromPage, int toPage)
{
    if (document.pageCount() == 0)
        return;
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, document.pageCount()) - 1 : document.pageCount() - 1;
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(document.page(first)));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("A impressora \"%1\" recusou o trabalho de impressão.").arg(printer.printerName()));
    // Full-page printing: the device's origin is the paper's corner.
    const double scale = printer.resolution() / 25.4;
    PaintFonts fonts;
    for (int i = first; i <= last; ++i) {
        if (i > first && !printer.newPage()) {
            painter.end();
            throw ReportError(QStringLiteral("A impressora \"%1\" recusou a página %2.").arg(printer.printerName()).arg(i + 1));
        }
        paintPage(painter, document.page(i), scale, fonts);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("A impressora \"%1\" recusou o trabalho de impressão.").arg(printer.printerName()));
}

QImage renderPage(const Page& page, double dpi)
{
    const double scale = dpi / 25.4;
    QImage image(qMax(1, qRound(page.size.width() * scale)), qMax(1, qRound(page.size.height() * scale)),
                 QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, page, scale);
    return image;
}

void writePngPages(const Document& document, const QString& baseName, double dpi)
{
    for (int i = 0; i < document.pageCount(); ++i) {
        const QString name = QStringLiteral("%1-%2.png").arg(baseName).arg(i + 1);
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || !renderPage(document.page(i), dpi).save(&file, "PNG")) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw ReportError(cannotWrite(name, reason));
        }
        if (!file.commit())
            throw ReportError(cannotWrite(name, file.errorString()));
    }
}

} // namespace report
