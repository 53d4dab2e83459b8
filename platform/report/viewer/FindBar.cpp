#include "FindBar.h"

#include "ReportViewer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace report {

FindBar::FindBar(ReportViewer* viewer, QWidget* parent)
    : QWidget(parent)
    , m_viewer(viewer)
    , m_edit(new QLineEdit(this))
    , m_prev(new QToolButton(this))
    , m_next(new QToolButton(this))
    , m_close(new QToolButton(this))
    , m_result(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    m_edit->setObjectName(QStringLiteral("edtLocalizar"));
    m_edit->setPlaceholderText(tr("Localizar no relatório"));
    m_edit->setClearButtonEnabled(true);
    m_edit->installEventFilter(this);
    m_prev->setText(tr("Anterior"));
    m_prev->setToolTip(tr("Ocorrência anterior (Shift+F3)"));
    m_next->setText(tr("Próxima"));
    m_next->setToolTip(tr("Próxima ocorrência (F3)"));
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(tr("Fechar a busca"));
    for (QToolButton* b : {m_prev, m_next, m_close}) {
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 2);
    lay->addWidget(new QLabel(tr("Localizar:"), this));
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_prev);
    lay->addWidget(m_next);
    lay->addWidget(m_result);
    lay->addStretch();
    lay->addWidget(m_close);

    connect(m_prev, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { m_searched.clear(); });
    connect(viewer, &ReportViewer::documentChanged, this, [this] {
        m_searched.clear();
        m_hits.clear();
        m_current = -1;
        m_result->clear();
    });
}

void FindBar::activate()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

QString FindBar::resultText() const { return m_result->text(); }

void FindBar::search()
{
    const QString needle = m_edit->text();
    if (needle == m_searched && !m_searched.isEmpty())
        return;
    m_searched = needle;
    m_hits.clear();
    m_current = -1;
    if (const Document* doc = m_viewer->document())
        m_hits = TextFinder::findAll(*doc, needle);
}

void FindBar::step(int direction)
{
    search();
    if (m_hits.empty()) {
        m_current = -1;
        m_viewer->setHighlight(0, QRectF());
        m_result->setText(m_edit->text().trimmed().isEmpty() ? QString() : tr("Não encontrado"));
        return;
    }
    const int n = int(m_hits.size());
    if (m_current < 0) {
        // Start from the page on screen.
        const int page = m_viewer->absolutePageNo() - 1;
        int i = 0;
        while (i < n && m_hits[size_t(i)].page < page)
            ++i;
        m_current = direction > 0 ? i % n : (i - 1 + n) % n;
    } else {
        m_current = (m_current + direction + n) % n;
    }
    showCurrent();
}

void FindBar::showCurrent()
{
    const TextHit& hit = m_hits[size_t(m_current)];
    m_viewer->setHighlight(hit.page + 1, hit.rect);
    m_result->setText(tr("%1 de %2").arg(m_current + 1).arg(m_hits.size()));
}

void FindBar::findNext() { step(+1); }
void FindBar::findPrevious() { step(-1); }

void FindBar::close()
{
    m_viewer->setHighlight(0, QRectF());
    hide();
}

bool FindBar::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_edit && e->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Esc belongs to the bar while its field has the focus, not to the
        // window's shortcut that closes the preview.
        e->accept();
        return true;
    }
    if (watched == m_edit && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Escape) {
            close();
            m_viewer->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (ke->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void FindBar::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F3) {
        if (e->modifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace report
