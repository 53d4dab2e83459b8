#pragma once
// The report component: a layout, its pipelines, its before-print events and
// an output device. One Report serves preview, printer and PDF: every
// generation runs the events again and yields a fresh Document.

#include "PageModel.h"
#include "PrintSystem.h"

#include <QObject>
#include <QString>
#include <memory>

namespace report {

// Xlsx: the report's sheets as a spreadsheet file (XlsxWriter.h).
enum class Device { Screen, Printer, Pdf, Xlsx };

class Report : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Report() override = default;

    void setDevice(Device device) { m_device = device; }
    Device device() const { return m_device; }
    // The device by the name report forms use: "Screen", "Printer", "PDF" or
    // "XLSX", any letter case. Throws ReportError on another name.
    void setDeviceType(const QString& name);

    // Generates the report from its pipelines. Pages are published on the
    // returned document as they are laid out, so a viewer can show the first
    // one early; returns when the report is complete. An error raised by a
    // before-print event ends the generation and is rethrown.
    virtual std::shared_ptr<Document> generate() = 0;

    // Sends the report to the device set; the file devices write textFileName.
    void print() { printTo(m_device, textFileName); }
    // Generates and sends to `device`: the printer (print dialog when
    // showPrintDialog), a PDF file named fileName, or nowhere for the screen
    // (generates only). Throws on failure. A generation cancelled meanwhile
    // sends nothing.
    virtual void printTo(Device device, const QString& fileName) = 0;

    // Asks a running generation to stop before its next band: generate()
    // then returns the pages published so far, the document marked
    // cancelled. No effect when nothing is generating.
    virtual void cancel() {}

    // What the print system did with the last print request's job (pages 0:
    // no job, e.g. the dialog was cancelled).
    const PrintedJob& lastPrintJob() const { return m_lastJob; }

    // While generating, serve the user's input (a preview that offers to
    // cancel) instead of holding it back until the end.
    bool serveInputWhileGenerating = false;
    // Fill the document's sheets while generating (Document::sheets): a
    // spreadsheet export asks for it; it costs time and memory otherwise.
    bool recordSheets = false;

    // Printer settings: empty printerName means the system's default printer.
    QString printerName;
    bool showPrintDialog = true;
    // Without the dialog: copies and the pages (1-based, 0 and 0: all) to print.
    int copies = 1;
    int fromPage = 0;
    int toPage = 0;
    QString textFileName;       // output path for the PDF and XLSX devices
    // The name a save dialog suggests for an export, without extension
    // (empty: the document's title).
    QString exportName;
    // Spreadsheet export (XlsxWriter.h): the workbook's document properties.
    WorkbookProperties workbook{QStringLiteral("Report"), QStringLiteral("Report"), QStringLiteral("R08"),
                                QStringLiteral("R08")};

signals:
    void statusChanged(const QString& text);
    // A generation has started filling `document`: its pages arrive through
    // Document::pageAdded before generate() returns.
    void documentStarted(report::Document* document);

protected:
    PrintedJob m_lastJob;

private:
    Device m_device = Device::Screen;
};

} // namespace report
