#pragma once
// The report component: a Layout generated into a Document, and sent to its
// device (screen, printer, PDF file).

#include "Layout.h"
#include "Report.h"

#include <QDateTime>
#include <QPrinterInfo>

namespace report {

class BandedReport : public Report {
    Q_OBJECT
public:
    explicit BandedReport(QObject* parent = nullptr);
    ~BandedReport() override;

    Layout& layout() { return m_layout; }
    Element& element(const QString& name) const { return m_layout.element(name); }
    Band& band(const QString& name) const { return m_layout.band(name); }
    Group& group(const QString& name) const { return m_layout.group(name); }

    // Runs the events and lays the report out; every finished page is
    // published and painted by the event loop (user input held back unless
    // served on request) before the next one is laid out, and events are
    // served every few milliseconds between bands. A second call while one
    // runs throws.
    std::shared_ptr<Document> generate() override;
    void cancel() override;
    // The document of the last generation (null before the first).
    std::shared_ptr<Document> document() const { return m_document; }

    // Generates and sends to the device. Throws ReportError with a message for the user.
    void printTo(Device device, const QString& fileName) override;

    // The same, for a document already generated.
    void printDocument(const Document& document);
    void exportPdf(const Document& document, const QString& fileName) const;

    QString title = QStringLiteral("Report");
    QString subject;                // what this run covers (the PDF's subject)
    // Fixed print time for reproducible output (tests); invalid: now.
    QDateTime fixedPrintDateTime;

private:
    // The printer named in printerName, or the system's default; throws when absent.
    QPrinterInfo resolvePrinter() const;

    Layout m_layout;
    std::shared_ptr<Document> m_document;
    bool m_generating = false;
    bool m_cancelRequested = false;
};

} // namespace report
