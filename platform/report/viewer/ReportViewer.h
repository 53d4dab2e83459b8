#pragma once
// The preview's page area: shows one page of a generated report at a time,
// painted from the page model on demand (no page is kept as a picture).
// Pages show as the generator publishes them, so the first page is visible
// before a long report ends.

#include "platform/report/PageModel.h"
#include "platform/report/Report.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <memory>

namespace report {

class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    void setReport(Report* report);
    Report* report() const { return m_report; }

    // Generates the attached report into the viewer.
    // Rethrows the generation's error after clearing the pages.
    void printToDevices();
    // Shows an already generated document (page 1).
    void setDocument(std::shared_ptr<Document> document);
    const Document* document() const;

    // Stops the generation running for this viewer (preview, print or file)
    // before its next band; the pages done so far stay on show.
    void cancelGeneration();
    // A generation for this viewer is running; the user's input is served
    // meanwhile, so that it can be cancelled.
    bool isGenerating() const { return m_generating || m_sending; }

    // Sends the attached report to its printer; throws on failure.
    void print();
    // Writes the attached report as a PDF file; throws on failure.
    void exportToPdf(const QString& fileName);
    // Writes the report's sheets as an .xlsx workbook, from a generation
    // that records them (the document on show when it did); false when that
    // generation was cancelled. Throws on failure.
    bool exportToXlsx(const QString& fileName);

    // Paging; page numbers are 1-based, out-of-range numbers are clamped.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int absolutePageNo);
    int absolutePageNo() const { return m_page + 1; }
    int pageCount() const;
    // Shows a page with the given point (mm from the page's top) near the top.
    void showPageAt(int absolutePageNo, double yMm);

    void setZoomSetting(ZoomSetting setting);
    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    // Setting a percentage switches the zoom setting to Percentage.
    void setZoomPercentage(int percent);
    int zoomPercentage() const { return m_zoomPercent; }
    // Device pixels per millimetre at the current zoom.
    double scale() const { return m_scale; }

    int deadSpace() const { return m_deadSpace; }
    void setDeadSpace(int pixels);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& c);
    QColor pageColor() const { return m_pageColor; }
    void setPageColor(const QColor& c);

    QString status() const { return m_status; }

    // The scroll box, in the terms the window's navigation uses: a range is
    // the whole content extent, a position its top (left) visible pixel.
    int verticalPosition() const;
    void setVerticalPosition(int pos);
    int verticalRange() const;
    int verticalIncrement() const;
    int horizontalPosition() const;
    void setHorizontalPosition(int pos);
    int horizontalRange() const;
    int horizontalIncrement() const;
    int clientHeight() const;
    int clientWidth() const;

    // Marks a box (mm) on a page, e.g. a found text; an invalid rect clears it.
    void setHighlight(int absolutePageNo, const QRectF& mmRect);
    QRectF highlight() const { return m_highlight; }

    // Where the page is drawn in viewport coordinates.
    QRect pageRect() const;

signals:
    void pageChanged(int absolutePageNo);
    void statusChanged(const QString& text);
    // A new document is shown (after a generation or setDocument).
    void documentChanged();
    // The document being generated has `count` pages to show now.
    void pagesAdded(int count);
    // A generation for this viewer started or ended.
    void generatingChanged(bool generating);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;

private slots:
    void onPageAdded(int index);
    void onLiveDocument(report::Document* document);

private:
    const Document* shownDocument() const;
    void setStatus(const QString& text);
    void setCurrentPage(int index);
    void updateLayout();
    QSizeF currentPageSize() const;
    void statusForPage();
    void sendTo(Device device, const QString& fileName, const QString& status);
    // Runs `generation` with the user's input served and generatingChanged
    // raised around it.
    void whileGenerating(bool& flag, const std::function<void()>& generation);

    QPointer<Report> m_report;
    std::shared_ptr<Document> m_document;
    QPointer<Document> m_live;          // being generated
    int m_published = 0;                // its pages published so far
    int m_page = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercent = 100;
    double m_scale = 1;
    int m_deadSpace = 30;
    QColor m_background;
    QColor m_pageColor;
    QString m_status;
    int m_highlightPage = -1;
    QRectF m_highlight;
    bool m_generating = false;
    bool m_sending = false;             // printing or writing a file
};

} // namespace report
