#include "ThumbnailStrip.h"

#include "ReportViewer.h"
#include "platform/report/PagePainter.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace report {

namespace {

constexpr int kMargin = 8;            // around each picture
constexpr int kLabel = 16;            // height of the page number under it
constexpr int kMaxPictureWidth = 240;
// Pictures kept: a few screens of thumbnails, whatever the report's length.
constexpr int kCacheBytes = 8 * 1024 * 1024;
const QSizeF kDefaultPage(297, 210);

} // namespace

ThumbnailStrip::ThumbnailStrip(ReportViewer* viewer, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_viewer(viewer)
    , m_cache(kCacheBytes)
{
    setObjectName(QStringLiteral("ThumbnailStrip"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown: a bar appearing would change the pictures' width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Out of the window's tab order: the page field stays the first stop.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(viewer, &ReportViewer::documentChanged, this, &ThumbnailStrip::reset);
    connect(viewer, &ReportViewer::pagesAdded, this, &ThumbnailStrip::pagesAdded);
    connect(viewer, &ReportViewer::pageChanged, this, &ThumbnailStrip::currentPageChanged);
    updateRange();
}

QSize ThumbnailStrip::sizeHint() const { return QSize(160, 400); }

QSize ThumbnailStrip::pictureSize() const
{
    QSizeF mm = kDefaultPage;
    if (const Document* doc = m_viewer->document(); doc && m_viewer->pageCount() > 0)
        mm = doc->page(0).size;
    const int w = qBound(16, viewport()->width() - 2 * kMargin, kMaxPictureWidth);
    return QSize(w, qMax(8, qRound(w * mm.height() / qMax(1.0, mm.width()))));
}

int ThumbnailStrip::cellHeight() const { return kMargin + pictureSize().height() + kLabel; }

QRect ThumbnailStrip::thumbnailRect(int absolutePageNo) const
{
    const QSize s = pictureSize();
    const int x = (viewport()->width() - s.width()) / 2;
    const int y = (absolutePageNo - 1) * cellHeight() + kMargin - verticalScrollBar()->value();
    return QRect(QPoint(x, y), s);
}

int ThumbnailStrip::pageAt(const QPoint& pos) const
{
    const int page = (pos.y() + verticalScrollBar()->value()) / cellHeight() + 1;
    return page >= 1 && page <= m_viewer->pageCount() ? page : 0;
}

void ThumbnailStrip::updateRange()
{
    const int content = m_viewer->pageCount() * cellHeight() + kMargin;
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, qMax(0, content - viewport()->height()));
    v->setPageStep(viewport()->height());
    v->setSingleStep(cellHeight() / 4);
}

void ThumbnailStrip::forgetPicturesOf(const Document* other)
{
    if (other == m_pictured)
        return;
    m_cache.clear();
    m_pictured = other;
}

void ThumbnailStrip::reset()
{
    // The document a generation completes is the one whose pages came in.
    forgetPicturesOf(m_viewer->document());
    m_current = m_viewer->absolutePageNo();
    updateRange();
    viewport()->update();
}

void ThumbnailStrip::pagesAdded(int count)
{
    if (count == 1)
        forgetPicturesOf(nullptr);  // a new generation's first page
    forgetPicturesOf(m_viewer->document());
    updateRange();
    // Only a new page that falls in view is painted.
    if (thumbnailRect(count).intersects(viewport()->rect()))
        viewport()->update(thumbnailRect(count).adjusted(-kMargin, -kMargin, kMargin, kLabel));
}

void ThumbnailStrip::currentPageChanged(int absolutePageNo)
{
    const int old = m_current;
    m_current = absolutePageNo;
    const QRect mark = thumbnailRect(absolutePageNo).adjusted(-4, -4, 4, kLabel);
    // Keep the current page's thumbnail in view.
    if (mark.top() < 0 || mark.bottom() > viewport()->height()) {
        verticalScrollBar()->setValue((absolutePageNo - 1) * cellHeight() - (viewport()->height() - cellHeight()) / 2);
        return; // scrolling repaints
    }
    viewport()->update(thumbnailRect(old).adjusted(-4, -4, 4, kLabel));
    viewport()->update(mark);
}

QImage ThumbnailStrip::picture(int index)
{
    const QSize size = pictureSize();
    if (size.width() != m_pictureWidth) {
        m_cache.clear();
        m_pictureWidth = size.width();
    }
    if (const QImage* cached = m_cache.object(index))
        return *cached;
    const qreal dpr = devicePixelRatioF();
    const Page& page = m_viewer->document()->page(index);
    auto* image = new QImage(size * dpr, QImage::Format_RGB32);
    image->setDevicePixelRatio(dpr);
    image->fill(m_viewer->pageColor());
    {
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        paintPage(p, page, size.width() / qMax(1.0, page.size.width()));
    }
    ++m_renders;
    const QImage copy = *image;
    m_cache.insert(index, image, int(image->sizeInBytes()));
    return copy;
}

void ThumbnailStrip::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    p.fillRect(e->rect(), m_viewer->backgroundColor());
    const int count = m_viewer->pageCount();
    if (count == 0 || !m_viewer->document())
        return;
    const int cell = cellHeight();
    const int first = qMax(1, (e->rect().top() + verticalScrollBar()->value()) / cell + 1);
    const int last = qMin(count, (e->rect().bottom() + verticalScrollBar()->value()) / cell + 1);
    QFont numberFont = font();
    for (int page = first; page <= last; ++page) {
        const QRect r = thumbnailRect(page);
        const bool current = page == m_current;
        if (current)
            p.fillRect(r.adjusted(-4, -4, 4, 4), palette().color(QPalette::Highlight));
        else
            p.fillRect(r.translated(2, 2), palette().color(QPalette::Shadow));
        if (r.intersects(e->rect()))
            p.drawImage(r.topLeft(), picture(page - 1));
        numberFont.setBold(current);
        p.setFont(numberFont);
        p.setPen(current ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Light));
        const QRect label(0, r.bottom() + 4, viewport()->width(), kLabel - 4);
        if (current)
            p.fillRect(QRect(r.center().x() - 20, label.top(), 40, label.height()), palette().color(QPalette::Highlight));
        p.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(page));
    }
}

void ThumbnailStrip::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateRange();
}

void ThumbnailStrip::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (const int page = pageAt(e->position().toPoint()))
        m_viewer->gotoPage(page);
}

void ThumbnailStrip::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace report
