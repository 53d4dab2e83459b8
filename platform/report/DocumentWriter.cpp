#include "DocumentWriter.h"

#include "ExportTarget.h"

#include "PdfWriter.h"
#include "PagePainter.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>


namespace report {

namespace {

QString cannotWrite(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, reason);
}

// A device, a FIFO or a folder at the name is refused before anything is written.
void checkTarget(const QString& fileName)
{
    if (const QString problem = exportTargetProblem(fileName); !problem.isEmpty())
        throw ReportError(cannotWrite(fileName, problem));
}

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

} // namespace

void writePdf(const Document& document, const QString& fileName)
{
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("Nenhum nome de arquivo PDF foi informado."));
    checkTarget(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(cannotWrite(fileName, file.errorString()));
    // Written onto the save file's temporary copy: the file itself appears
    // only complete.
    try {
        writePdfDocument(document, file);
    } catch (const ReportError& e) {
        file.cancelWriting();
        throw ReportError(cannotWrite(fileName, e.message()));
    }
    if (const QString failure = commitWhole(file); !failure.isEmpty())
        throw ReportError(cannotWrite(fileName, failure));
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
        checkTarget(name);
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || !renderPage(document.page(i), dpi).save(&file, "PNG")) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw ReportError(cannotWrite(name, reason));
        }
        if (const QString failure = commitWhole(file); !failure.isEmpty())
            throw ReportError(cannotWrite(name, failure));
    }
}

} // namespace report
