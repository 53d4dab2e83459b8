#pragma once
// A find bar for the viewer: searches the whole document, steps through the
// hits with Enter / Shift+Enter (or F3 / Shift+F3) and marks the hit.

#include "TextFinder.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace report {

class ReportViewer;

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(ReportViewer* viewer, QWidget* parent = nullptr);

    QLineEdit* editor() const { return m_edit; }
    // Opens the bar with the focus in its field.
    void activate();
    void findNext();
    void findPrevious();
    int hitCount() const { return int(m_hits.size()); }
    int currentHit() const { return m_current; }   // -1: none
    QString resultText() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void search();
    void step(int direction);
    void showCurrent();
    void close();

    ReportViewer* m_viewer;
    QLineEdit* m_edit;
    QToolButton* m_prev;
    QToolButton* m_next;
    QToolButton* m_close;
    QLabel* m_result;
    std::vector<TextHit> m_hits;
    QString m_searched;
    int m_current = -1;
};

} // namespace report
