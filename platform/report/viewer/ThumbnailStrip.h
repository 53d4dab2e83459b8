#pragma once
// A column of small pictures of the viewer's pages, each with its number
// under it. Only the thumbnails in view are painted, from the page model,
// and a bounded number of them is kept as pictures; the current page is
// marked and a click shows that page. Pages appear while the report is
// still generating.

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>

namespace report {

class Document;
class ReportViewer;

class ThumbnailStrip : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailStrip(ReportViewer* viewer, QWidget* parent = nullptr);

    // Where page `absolutePageNo`'s picture is drawn, in viewport coordinates.
    QRect thumbnailRect(int absolutePageNo) const;
    // The page whose cell holds the viewport point; 0 when none.
    int pageAt(const QPoint& pos) const;
    // Pages painted from the page model since the strip was made.
    int renderCount() const { return m_renders; }
    // Bytes of thumbnail pictures kept.
    qint64 cachedBytes() const { return m_cache.totalCost(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void reset();
    void pagesAdded(int count);
    // Drops the pictures when they are not of `document`'s pages.
    void forgetPicturesOf(const Document* document);
    void currentPageChanged(int absolutePageNo);
    void updateRange();
    QSize pictureSize() const;
    int cellHeight() const;
    QImage picture(int index);

    ReportViewer* m_viewer;
    QCache<int, QImage> m_cache;
    const Document* m_pictured = nullptr;   // whose pages the pictures show (compared only)
    int m_pictureWidth = 0;            // width the cached pictures were made for
    int m_renders = 0;
    int m_current = 1;
};

} // namespace report
