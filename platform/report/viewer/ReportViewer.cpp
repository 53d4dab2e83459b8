#include "ReportViewer.h"

#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/XlsxWriter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace report {

namespace {

constexpr int kScrollStep = 20;
const QSizeF kA4Landscape(297, 210);

} // namespace

ReportViewer::ReportViewer(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_background(palette().color(QPalette::Dark))
    , m_pageColor(palette().color(QPalette::Base))
{
    setFrameShape(QFrame::NoFrame);
    // Always shown: a bar appearing in page-width zoom would change the
    // width it fits to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    updateLayout();
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(Report* report)
{
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    if (!report)
        return;
    connect(report, &Report::statusChanged, this, [this](const QString& text) {
        if (m_sending) { // printing or writing a file: its progress, nothing to show
            setStatus(text);
            return;
        }
        if (!m_generating)
            return;
        setStatus(text);
    });
    // The document announced as generation starts: its pages show before the end.
    connect(report, &Report::documentStarted, this, &ReportViewer::onLiveDocument, Qt::DirectConnection);
}

const Document* ReportViewer::document() const { return shownDocument(); }

const Document* ReportViewer::shownDocument() const
{
    if (m_document)
        return m_document.get();
    return m_live.data();
}

int ReportViewer::pageCount() const
{
    if (m_document)
        return m_document->pageCount();
    // While generating, only the pages published so far: the one being laid
    // out is not finished.
    if (m_live)
        return qMin(m_published, m_live->pageCount());
    return 0;
}

void ReportViewer::onLiveDocument(Document* document)
{
    if (!m_generating || !document || m_live == document)
        return;
    m_live = document;
    connect(document, &Document::pageAdded, this, &ReportViewer::onPageAdded, Qt::DirectConnection);
}

void ReportViewer::onPageAdded(int index)
{
    if (!m_generating)
        return;
    m_published = qMax(m_published, index + 1);
    setStatus(tr("Gerando página %1...").arg(index + 1));
    emit pagesAdded(m_published);
    if (index == 0) {
        m_page = 0;
        updateLayout();
        emit pageChanged(1);
        // The event loop is busy with the generation: paint now.
        viewport()->repaint();
    }
}

void ReportViewer::printToDevices()
{
    if (!m_report || isGenerating())
        return;
    m_document.reset();
    m_live = nullptr;
    m_published = 0;
    m_page = 0;
    m_highlightPage = -1;
    m_highlight = QRectF();
    setStatus(tr("Gerando relatório..."));
    std::shared_ptr<Document> doc;
    try {
        whileGenerating(m_generating, [&] { doc = m_report->generate(); });
    } catch (...) {
        m_live = nullptr;
        updateLayout();
        viewport()->update();
        setStatus(tr("Falha ao gerar o relatório"));
        emit documentChanged();
        throw;
    }
    m_live = nullptr;
    // The page the user went to while the pages came in stays on show.
    const int page = m_page;
    setDocument(std::move(doc));
    setCurrentPage(page);
    if (m_document && m_document->isCancelled())
        setStatus(tr("Geração cancelada: página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
}

void ReportViewer::whileGenerating(bool& flag, const std::function<void()>& generation)
{
    const bool served = m_report->serveInputWhileGenerating;
    m_report->serveInputWhileGenerating = true;
    flag = true;
    emit generatingChanged(true);
    auto end = [&] {
        flag = false;
        if (m_report)
            m_report->serveInputWhileGenerating = served;
        emit generatingChanged(false);
    };
    try {
        generation();
    } catch (...) {
        end();
        throw;
    }
    end();
}

void ReportViewer::cancelGeneration()
{
    if (m_report && isGenerating())
        m_report->cancel();
}

void ReportViewer::setDocument(std::shared_ptr<Document> document)
{
    m_document = std::move(document);
    m_highlightPage = -1;
    m_highlight = QRectF();
    m_page = 0;
    updateLayout();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit documentChanged();
    emit pageChanged(absolutePageNo());
    statusForPage();
}

void ReportViewer::print()
{
    sendTo(Device::Printer, QString(), tr("Imprimindo..."));
}

void ReportViewer::exportToPdf(const QString& fileName)
{
    sendTo(Device::Pdf, fileName, tr("Gravando PDF..."));
}

bool ReportViewer::exportToXlsx(const QString& fileName)
{
    if (!m_report || isGenerating())
        return false;
    std::shared_ptr<Document> doc = m_document;
    setStatus(tr("Gravando planilha..."));
    bool written = false;
    try {
        if (!doc || !doc->isComplete() || doc->sheets().empty()) {
            const bool recording = m_report->recordSheets;
            m_report->recordSheets = true;
            try {
                whileGenerating(m_sending, [&] { doc = m_report->generate(); });
            } catch (...) {
                m_report->recordSheets = recording;
                throw;
            }
            m_report->recordSheets = recording;
        }
        if (!doc->isCancelled()) {
            writeXlsx(*doc, fileName, m_report->workbook);
            written = true;
        }
    } catch (...) {
        statusForPage();
        throw;
    }
    statusForPage();
    return written;
}

void ReportViewer::sendTo(Device device, const QString& fileName, const QString& status)
{
    if (!m_report || isGenerating())
        return;
    setStatus(status);
    try {
        whileGenerating(m_sending, [&] { m_report->printTo(device, fileName); });
    } catch (...) {
        statusForPage();
        throw;
    }
    // A print job's last word (taken by the queue, held by a stopped one) stays on show.
    if (device == Device::Printer && m_report->lastPrintJob().pages > 0) {
        setStatus(m_report->lastPrintJob().status());
        return;
    }
    statusForPage();
}

void ReportViewer::setStatus(const QString& text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(text);
}

void ReportViewer::statusForPage()
{
    const int count = pageCount();
    if (count == 0)
        setStatus(tr("Nenhuma página"));
    else
        setStatus(tr("Página %1 de %2").arg(absolutePageNo()).arg(count));
}

void ReportViewer::setCurrentPage(int index)
{
    const int count = pageCount();
    if (count == 0)
        return;
    index = qBound(0, index, count - 1);
    if (index == m_page)
        return;
    m_page = index;
    updateLayout();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(absolutePageNo());
    statusForPage();
}

void ReportViewer::firstPage() { setCurrentPage(0); }
void ReportViewer::priorPage() { setCurrentPage(m_page - 1); }
void ReportViewer::nextPage() { setCurrentPage(m_page + 1); }
void ReportViewer::lastPage() { setCurrentPage(pageCount() - 1); }
void ReportViewer::gotoPage(int absolutePageNo) { setCurrentPage(absolutePageNo - 1); }

void ReportViewer::showPageAt(int absolutePageNo, double yMm)
{
    setCurrentPage(absolutePageNo - 1);
    setVerticalPosition(int(yMm * m_scale));
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateLayout();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent)
{
    m_zoomPercent = qBound(1, percent, 1000);
    m_zoomSetting = ZoomSetting::Percentage;
    updateLayout();
    viewport()->update();
}

void ReportViewer::setDeadSpace(int pixels)
{
    m_deadSpace = qMax(0, pixels);
    updateLayout();
    viewport()->update();
}

void ReportViewer::setBackgroundColor(const QColor& c)
{
    m_background = c;
    viewport()->update();
}

void ReportViewer::setPageColor(const QColor& c)
{
    m_pageColor = c;
    viewport()->update();
}

QSizeF ReportViewer::currentPageSize() const
{
    const Document* doc = shownDocument();
    if (doc && m_page < pageCount()) {
        const QSizeF s = doc->page(m_page).size;
        if (s.width() > 0 && s.height() > 0)
            return s;
    }
    return kA4Landscape;
}

void ReportViewer::updateLayout()
{
    const QSizeF mm = currentPageSize();
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    const double actual = logicalDpiX() / 25.4;
    const double availW = qMax(16, vw - 2 * m_deadSpace);
    const double availH = qMax(16, vh - 2 * m_deadSpace);
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth: m_scale = availW / mm.width(); break;
    case ZoomSetting::WholePage: m_scale = qMin(availW / mm.width(), availH / mm.height()); break;
    case ZoomSetting::Percentage: m_scale = actual * m_zoomPercent / 100.0; break;
    }
    const int contentW = int(std::ceil(mm.width() * m_scale)) + 2 * m_deadSpace;
    const int contentH = int(std::ceil(mm.height() * m_scale)) + 2 * m_deadSpace;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, qMax(0, contentW - vw));
    h->setPageStep(vw);
    h->setSingleStep(kScrollStep);
    v->setRange(0, qMax(0, contentH - vh));
    v->setPageStep(vh);
    v->setSingleStep(kScrollStep);
}

QRect ReportViewer::pageRect() const
{
    const QSizeF mm = currentPageSize();
    const int pw = int(std::ceil(mm.width() * m_scale));
    const int ph = int(std::ceil(mm.height() * m_scale));
    const int vw = viewport()->width();
    const int contentW = pw + 2 * m_deadSpace;
    const int x = contentW <= vw ? (vw - pw) / 2 : m_deadSpace - horizontalScrollBar()->value();
    const int y = m_deadSpace - verticalScrollBar()->value();
    return QRect(x, y, pw, ph);
}

void ReportViewer::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    p.fillRect(e->rect(), m_background);
    const Document* doc = shownDocument();
    if (!doc || m_page >= pageCount())
        return;
    const QRect r = pageRect();
    p.fillRect(r.translated(3, 3), palette().color(QPalette::Shadow));
    p.fillRect(r, m_pageColor);
    p.save();
    p.setClipRect(r.intersected(e->rect()));
    p.translate(r.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPage(p, doc->page(m_page), m_scale);
    if (m_highlightPage == m_page && m_highlight.isValid()) {
        const QRectF hr(m_highlight.x() * m_scale, m_highlight.y() * m_scale,
                        m_highlight.width() * m_scale, m_highlight.height() * m_scale);
        p.setPen(QPen(QColor(230, 120, 0), 2));
        p.setBrush(QColor(255, 230, 0, 90));
        p.drawRect(hr.adjusted(-2, -1, 2, 1));
    }
    p.restore();
}

void ReportViewer::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateLayout();
}

void ReportViewer::scrollContentsBy(int, int) { viewport()->update(); }

void ReportViewer::keyPressEvent(QKeyEvent* e)
{
    // The same paging as the preview's page field, for a click into the page.
    const bool ctrlOnly = (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    const int bottom = verticalScrollBar()->maximum();
    switch (e->key()) {
    case Qt::Key_PageDown:
        if (verticalPosition() >= bottom && absolutePageNo() < pageCount()) {
            nextPage();
            setVerticalPosition(0);
            return;
        }
        break;
    case Qt::Key_PageUp:
        if (verticalPosition() == 0 && absolutePageNo() > 1) {
            priorPage();
            setVerticalPosition(verticalScrollBar()->maximum());
            return;
        }
        break;
    case Qt::Key_Home:
        if (ctrlOnly)
            firstPage();
        else
            setVerticalPosition(0);
        return;
    case Qt::Key_End:
        if (ctrlOnly)
            lastPage();
        else
            setVerticalPosition(bottom);
        return;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

int ReportViewer::verticalPosition() const { return verticalScrollBar()->value(); }
void ReportViewer::setVerticalPosition(int pos) { verticalScrollBar()->setValue(pos); }
int ReportViewer::verticalRange() const
{
    return verticalScrollBar()->maximum() + verticalScrollBar()->pageStep();
}
int ReportViewer::verticalIncrement() const { return verticalScrollBar()->singleStep(); }
int ReportViewer::horizontalPosition() const { return horizontalScrollBar()->value(); }
void ReportViewer::setHorizontalPosition(int pos) { horizontalScrollBar()->setValue(pos); }
int ReportViewer::horizontalRange() const
{
    return horizontalScrollBar()->maximum() + horizontalScrollBar()->pageStep();
}
int ReportViewer::horizontalIncrement() const { return horizontalScrollBar()->singleStep(); }
int ReportViewer::clientHeight() const { return viewport()->height(); }
int ReportViewer::clientWidth() const { return viewport()->width(); }

void ReportViewer::setHighlight(int absolutePageNo, const QRectF& mmRect)
{
    m_highlightPage = absolutePageNo - 1;
    m_highlight = mmRect;
    if (!mmRect.isValid()) {
        viewport()->update();
        return;
    }
    setCurrentPage(m_highlightPage);
    // Bring the box into view when it is outside.
    const int top = m_deadSpace + int(mmRect.top() * m_scale);
    const int bottom = m_deadSpace + int(mmRect.bottom() * m_scale);
    const int pos = verticalPosition();
    if (top < pos || bottom > pos + clientHeight())
        setVerticalPosition(top - clientHeight() / 3);
    const int left = m_deadSpace + int(mmRect.left() * m_scale);
    const int hpos = horizontalPosition();
    if (left < hpos || left > hpos + clientWidth() - 20)
        setHorizontalPosition(left - clientWidth() / 3);
    viewport()->update();
}

} // namespace report
