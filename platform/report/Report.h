#pragma once
// The report component: a layout, its pipelines, its before-print events and
// an output device chosen by name. One Report serves preview, printer and PDF:
// every generation runs the events again and yields a fresh Document.

#include "PageModel.h"

#include <QObject>
#include <QString>
#include <memory>

class QPainter;

namespace report {

class Report : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Report() override = default;

    // "Screen", "Printer" or "PDF".
    void setDeviceType(const QString& name) { m_deviceType = name; }
    QString deviceType() const { return m_deviceType; }

    // Generates the report from its pipelines. Pages are published on the
    // returned document as they are laid out, so a viewer can show the first
    // one early; returns when the report is complete. An error raised by a
    // before-print event ends the generation and is rethrown.
    virtual std::shared_ptr<Document> generate() = 0;

    // Sends the report to the device set: "Printer" prints (print dialog
    // when showPrintDialog), "PDF" writes textFileName. Throws on failure.
    virtual void print() = 0;

    // Printer settings: empty printerName means the system's default printer.
    QString printerName;
    bool showPrintDialog = true;
    QString textFileName;       // PDF output path for the "PDF" device

signals:
    void statusChanged(const QString& text);
    // A generation has started filling `document`: its pages arrive through
    // Document::pageAdded before generate() returns.
    void documentStarted(report::Document* document);

private:
    QString m_deviceType = QStringLiteral("Screen");
};

// Draws one page of a document at the painter's current transform, where one
// millimetre is `scale` device units. The same function serves every device.
void paintPage(QPainter& painter, const Page& page, double scale);

} // namespace report
