#include "U_Preview7.h"
#include "platform/widgets/FormFont.h"

#include "NumEdit.h"
#include "platform/report/Report.h"
#include "platform/report/viewer/FindBar.h"
#include "platform/report/viewer/OutlinePanel.h"
#include "platform/report/viewer/ReportViewer.h"
#include "platform/report/viewer/ThumbnailStrip.h"
#include "platform/app/ErrorDisplay.h"
#include "platform/app/MessageBox.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSettings>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QColor kNavy(0, 0, 128);

enum class Glyph { None, First, Prior, Next, Last, Print, Exit };

// Button images drawn at run time: no image files to ship.
QIcon drawGlyph(Glyph g, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    auto triangle = [&](double x, bool left) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + s * 0.28, s * 0.22);
            path.lineTo(x, s * 0.5);
            path.lineTo(x + s * 0.28, s * 0.78);
        } else {
            path.moveTo(x, s * 0.22);
            path.lineTo(x + s * 0.28, s * 0.5);
            path.lineTo(x, s * 0.78);
        }
        path.closeSubpath();
        p.fillPath(path, kNavy);
    };
    switch (g) {
    case Glyph::None: break;
    case Glyph::First:
        p.fillRect(QRectF(s * 0.2, s * 0.22, s * 0.09, s * 0.56), kNavy);
        triangle(s * 0.32, true);
        triangle(s * 0.52, true);
        break;
    case Glyph::Prior: triangle(s * 0.36, true); break;
    case Glyph::Next: triangle(s * 0.36, false); break;
    case Glyph::Last:
        triangle(s * 0.2, false);
        triangle(s * 0.4, false);
        p.fillRect(QRectF(s * 0.71, s * 0.22, s * 0.09, s * 0.56), kNavy);
        break;
    case Glyph::Print:
        p.setPen(QPen(QColor(60, 60, 60), s / 24));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.28, s * 0.1, s * 0.44, s * 0.32));
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.38, s * 0.8, s * 0.34), s * 0.06, s * 0.06);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.28, s * 0.6, s * 0.44, s * 0.3));
        p.setPen(QPen(kNavy, s / 30));
        p.drawLine(QPointF(s * 0.34, s * 0.7), QPointF(s * 0.66, s * 0.7));
        p.drawLine(QPointF(s * 0.34, s * 0.79), QPointF(s * 0.6, s * 0.79));
        break;
    case Glyph::Exit:
        p.setPen(QPen(QColor(60, 60, 60), s / 24));
        p.setBrush(QColor(205, 170, 110));
        p.drawRect(QRectF(s * 0.18, s * 0.1, s * 0.4, s * 0.8));
        p.setPen(QPen(QColor(180, 20, 20), s / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.9, s * 0.5));
        p.drawLine(QPointF(s * 0.76, s * 0.36), QPointF(s * 0.9, s * 0.5));
        p.drawLine(QPointF(s * 0.76, s * 0.64), QPointF(s * 0.9, s * 0.5));
        break;
    }
    p.end();
    return QIcon(pm);
}

// Drawn once: the style caches what it derives from an icon under the
// icon's identity, so a new drawing for each preview would add to that cache
// every time a preview opens.
QIcon glyph(Glyph g, int size)
{
    static QHash<QPair<int, int>, QIcon> drawn;
    const QPair<int, int> key(int(g), size);
    auto it = drawn.constFind(key);
    if (it == drawn.constEnd())
        it = drawn.insert(key, drawGlyph(g, size));
    return *it;
}

// How a toolbar button looks.
enum class Look {
    Large,  // 65 x 50: a 26-pixel glyph over its caption, bold, in navy
    Small,  // 25 x 25: an 18-pixel glyph alone
    Text,   // 25 high: its caption alone
};

QFrame* groupPanel(QWidget* parent, const char* name, const QString& caption, int width)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedSize(width, 50);
    auto* title = new QLabel(caption, panel);
    title->setObjectName(QLatin1String(name) + QLatin1String("_Caption"));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, kNavy);
    title->setPalette(pal);
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(4, 1, 4, 2);
    lay->setSpacing(0);
    lay->addWidget(title);
    return panel;
}

// A page-field value as a page number: whole numbers only.
int pageNumberOf(double value)
{
    const QString text = QString::number(value, 'g', 17);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(QLocale().toString(value, 'g', 17)).toStdString());
    return page;
}

} // namespace

TCF_Preview7::TCF_Preview7(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("CF_Preview7"));
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(widgets::formFont());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(false);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    root->addWidget(buildToolBar());

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(true);
    m_viewer = new report::ReportViewer(splitter);
    m_viewer->setObjectName(QStringLiteral("ppViewer1"));
    m_viewer->setBackgroundColor(palette().color(QPalette::Dark));
    m_viewer->setPageColor(palette().color(QPalette::Base));
    m_viewer->setDeadSpace(30);
    m_viewer->setZoomSetting(report::ReportViewer::ZoomSetting::PageWidth);
    // Outline and thumbnails at the left of the page, both shown on opening.
    outlinePanel = new report::OutlinePanel(m_viewer, splitter);
    thumbnails = new report::ThumbnailStrip(m_viewer, splitter);
    splitter->insertWidget(0, outlinePanel);
    splitter->insertWidget(1, thumbnails);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({200, 160, 581});
    root->addWidget(splitter, 1);

    findBar = new report::FindBar(m_viewer, this);
    findBar->hide();
    root->addWidget(findBar);

    auto* statusBar = new QFrame(this);
    statusBar->setObjectName(QStringLiteral("Panel1"));
    statusBar->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), statusBar);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    QPalette sp = L_Status->palette();
    sp.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(sp);
    B_Cancelar = new QToolButton(statusBar);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    B_Cancelar->setText(QStringLiteral("Cancelar"));
    B_Cancelar->setToolTip(QStringLiteral("Parar a geração do relatório (Esc)"));
    B_Cancelar->setAutoRaise(true);
    B_Cancelar->setFocusPolicy(Qt::NoFocus);
    B_Cancelar->setFixedHeight(15);
    B_Cancelar->hide();
    auto* statusLay = new QHBoxLayout(statusBar);
    statusLay->setContentsMargins(4, 0, 4, 0);
    statusLay->addWidget(L_Status, 1);
    statusLay->addWidget(B_Cancelar);
    root->addWidget(statusBar);
    connect(B_Cancelar, &QToolButton::clicked, this, &TCF_Preview7::B_CancelarClick);

    buildMenu();

    connect(m_viewer, &report::ReportViewer::pageChanged, this, [this] { viewerPageChange(); });
    connect(m_viewer, &report::ReportViewer::statusChanged, this, [this] { viewerStatusChange(); });
    connect(m_viewer, &report::ReportViewer::generatingChanged, this, &TCF_Preview7::generatingChanged);
    connect(m_viewer, &report::ReportViewer::documentChanged, this, [this] {
        // A report without outline nodes shows no empty outline panel.
        const bool outline = !m_viewer->document() || !m_viewer->document()->outline().empty();
        B_Indice->setEnabled(outline);
        outlinePanel->setVisible(outline && B_Indice->isChecked());
        if (outline && m_viewer->document()) {
            // Wide enough for whole chamber names, up to a third of the window.
            QList<int> sizes = splitter->sizes();
            const int wanted = std::min(outlinePanel->fittingWidth(), std::max(200, width() / 3));
            if (sizes.size() == 3 && sizes[0] > 0 && wanted > sizes[0]) {
                sizes[2] = std::max(100, sizes[2] - (wanted - sizes[0]));
                sizes[0] = wanted;
                splitter->setSizes(sizes);
            }
        }
        fitPageField();
    });

    pageField->OnEnter = [this](QObject* s) { pageFieldEnter(s); };
    pageField->OnExit = [this](QObject* s) { pageFieldExit(s); };
    pageField->OnKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) { pageFieldKeyDown(s, k, m); };

    setTabOrder(pageField, zoomList);
    resize(941, 658);
}

TCF_Preview7::~TCF_Preview7() = default;

// One row of the toolbar's table.
struct TCF_Preview7::ToolButton {
    const char* name;             // object name
    QString caption;
    QString hint;
    Glyph glyph;
    Look look;
    void (TCF_Preview7::*handler)();
    QToolButton* TCF_Preview7::*keep = nullptr;   // where the handlers reach it, if they do
    bool toggle = false;          // checkable, checked at first
};

// The buttons of a table, children of `parent`, in a row for the caller to
// place; each click runs its handler.
QHBoxLayout* TCF_Preview7::addButtons(QWidget* parent, std::initializer_list<ToolButton> buttons, int spacing)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    for (const ToolButton& spec : buttons) {
        QToolButton* b = spec.look == Look::Text ? new QToolButton(parent) : new widgets::SpeedButton(parent);
        b->setObjectName(QLatin1String(spec.name));
        b->setToolTip(spec.hint);
        b->setAutoRaise(true);
        // Toolbar buttons never take the focus: the page field stays the first stop.
        b->setFocusPolicy(Qt::NoFocus);
        if (spec.look == Look::Text) {
            b->setText(spec.caption);
            b->setFixedHeight(25);
        } else {
            const int icon = spec.look == Look::Large ? 26 : 18;
            b->setIcon(glyph(spec.glyph, icon));
            b->setIconSize(QSize(icon, icon));
            b->setFixedSize(spec.look == Look::Large ? QSize(65, 50) : QSize(25, 25));
        }
        if (spec.look == Look::Large) {
            b->setText(spec.caption);
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            QFont bf = b->font();
            bf.setBold(true);
            b->setFont(bf);
            QPalette pal = b->palette();
            pal.setColor(QPalette::ButtonText, kNavy);
            b->setPalette(pal);
        }
        if (spec.toggle) {
            b->setCheckable(true);
            b->setChecked(true);
        }
        if (spec.keep)
            this->*spec.keep = b;
        connect(b, &QToolButton::clicked, this, [this, handler = spec.handler] { (this->*handler)(); });
        row->addWidget(b);
    }
    return row;
}

QWidget* TCF_Preview7::buildToolBar()
{
    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(55);
    auto* outer = new QVBoxLayout(toolBar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The page field comes first in the focus chain, so it is created first.
    toolGroups = new QFrame(toolBar);
    toolGroups->setObjectName(QStringLiteral("Panel4"));
    pagingGroup = groupPanel(toolGroups, "Panel2", QStringLiteral("Paginação"), 155);
    pageField = new TNumEdit(pagingGroup);
    pageField->setObjectName(QStringLiteral("NumEdit1"));
    pageField->setFixedSize(34, 24);
    pageField->SetAlignment(TNumEdit::taCenter);
    pageField->SetDecimals(0);
    pageField->SetShowSeparator(true);
    pageField->SetValue(1);
    pageField->MinValue = 0;
    pageField->MaxValue = 0;
    QFont nf = pageField->font();
    nf.setBold(true);
    nf.setPixelSize(13);
    pageField->setFont(nf);
    pageField->setTextMargins(0, 0, 0, 0);
    pageField->setToolTip(QStringLiteral("Ir para a página ..."));
    pageField->setFocusPolicy(Qt::StrongFocus);

    const auto page = [](const char* name, const QString& hint, Glyph g, void (TCF_Preview7::*handler)()) {
        return ToolButton{name, QString(), hint, g, Look::Small, handler};
    };
    QHBoxLayout* paging = addButtons(pagingGroup, {
        page("SpeedButton3", QStringLiteral("Primeira página"), Glyph::First, &TCF_Preview7::firstPageButtonClick),
        page("SpeedButton4", QStringLiteral("Página anterior"), Glyph::Prior, &TCF_Preview7::priorPageButtonClick),
        page("SpeedButton5", QStringLiteral("Próxima página"), Glyph::Next, &TCF_Preview7::nextPageButtonClick),
        page("SpeedButton6", QStringLiteral("Última página"), Glyph::Last, &TCF_Preview7::lastPageButtonClick),
    }, 1);
    paging->insertWidget(2, pageField);
    paging->addStretch();
    static_cast<QVBoxLayout*>(pagingGroup->layout())->addLayout(paging);

    QFrame* zoomGroup = groupPanel(toolGroups, "Panel3", QStringLiteral("Zoom"), 138);
    zoomList = new QComboBox(zoomGroup);
    zoomList->setObjectName(QStringLiteral("TelmorComboBox1"));
    zoomList->setEditable(false);
    zoomList->setFixedWidth(124);
    zoomList->setToolTip(QStringLiteral("Zoom"));
    zoomList->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    zoomList->setMaxVisibleItems(9);
    static_cast<QVBoxLayout*>(zoomGroup->layout())->addWidget(zoomList);
    static_cast<QVBoxLayout*>(zoomGroup->layout())->addStretch();
    connect(zoomList, &QComboBox::activated, this, &TCF_Preview7::zoomListChange);

    // Outline, thumbnails, find and exports: a third group in the room the
    // window's two leave.
    QFrame* tools = groupPanel(toolGroups, "Panel5", QStringLiteral("Relatório"), 246);
    const auto tool = [](const char* name, const QString& caption, const QString& hint,
                         void (TCF_Preview7::*handler)(), QToolButton* TCF_Preview7::*keep = nullptr, bool toggle = false) {
        return ToolButton{name, caption, hint, Glyph::None, Look::Text, handler, keep, toggle};
    };
    QHBoxLayout* toolRow = addButtons(tools, {
        tool("B_Indice", QStringLiteral("Índice"), QStringLiteral("Mostrar ou ocultar o índice do relatório"),
             &TCF_Preview7::B_IndiceClick, &TCF_Preview7::B_Indice, true),
        tool("B_Miniaturas", QStringLiteral("Miniaturas"), QStringLiteral("Mostrar ou ocultar as miniaturas das páginas"),
             &TCF_Preview7::B_MiniaturasClick, &TCF_Preview7::B_Miniaturas, true),
        tool("B_Localizar", QStringLiteral("Localizar"), QStringLiteral("Localizar texto no relatório (Ctrl+F)"),
             &TCF_Preview7::B_LocalizarClick),
        tool("B_ExportaPDF", QStringLiteral("PDF"), QStringLiteral("Exportar o relatório para PDF"),
             &TCF_Preview7::B_ExportaPDFClick, &TCF_Preview7::B_ExportaPDF),
        tool("B_Planilha", QStringLiteral("Planilha"), QStringLiteral("Exportar o relatório para planilha (.xlsx)"),
             &TCF_Preview7::B_PlanilhaClick, &TCF_Preview7::B_Planilha),
    }, 1);
    toolRow->addStretch();
    static_cast<QVBoxLayout*>(tools->layout())->addLayout(toolRow);

    auto* groups = new QHBoxLayout(toolGroups);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(2);
    groups->addWidget(pagingGroup);
    groups->addWidget(zoomGroup);
    groups->addWidget(tools);
    groups->addStretch();
    // As wide as its groups: the page field widens it with the paging group.
    toolGroups->setFixedSize(groups->sizeHint().width(), 50);

    QHBoxLayout* row = addButtons(toolBar, {
        {"B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), Glyph::Exit, Look::Large,
         &TCF_Preview7::B_SairClick, &TCF_Preview7::B_Sair},
        {"B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), Glyph::Print, Look::Large,
         &TCF_Preview7::B_ImprimeClick, &TCF_Preview7::B_Imprime},
    }, 0);
    row->setContentsMargins(2, 2, 2, 2);
    auto* separator = new QFrame(toolBar);
    separator->setObjectName(QStringLiteral("ToolButton7"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedSize(8, 50);
    row->addWidget(separator);
    row->addWidget(toolGroups);
    row->addStretch();
    outer->addLayout(row);
    auto* edge = new QFrame(toolBar);
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    outer->addWidget(edge);
    return toolBar;
}

void TCF_Preview7::fitPageField()
{
    // 34 pixels hold three digits; a longer report widens the field so that
    // its last page number is not cut.
    QLocale loc;
    loc.setNumberOptions(loc.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString widest = loc.toString(qMax(1, m_viewer->pageCount()));
    const int needed = pageField->fontMetrics().horizontalAdvance(widest) + 14;
    const int width = qMax(34, needed);
    const int grow = width - pageField->minimumWidth();
    pageField->setFixedWidth(width);
    pagingGroup->setFixedWidth(pagingGroup->minimumWidth() + grow);
    toolGroups->setFixedWidth(toolGroups->minimumWidth() + grow);
}

void TCF_Preview7::buildMenu()
{
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // In the popup menu or not, the shortcuts work without opening it.
    auto action = [this](const char* name, const QString& caption, const QKeySequence& key,
                         void (TCF_Preview7::*handler)(), bool inMenu) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        if (inMenu)
            contextMenu->addAction(a);
        addAction(a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto separator = [this](const char* name) { contextMenu->addSeparator()->setObjectName(QLatin1String(name)); };
    printAction = action("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                         &TCF_Preview7::printActionClick, true);
    separator("N1");
    action("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G),
           &TCF_Preview7::goToPageActionClick, true);
    action("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TCF_Preview7::zoomActionClick, true);
    separator("N3");
    action("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), &TCF_Preview7::closeActionClick, true);
    action("Localizar1", QStringLiteral("Localizar"), QKeySequence(Qt::CTRL | Qt::Key_F), &TCF_Preview7::B_LocalizarClick,
           false);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { contextMenu->popup(mapToGlobal(pos)); });
}

void TCF_Preview7::Execute(report::Report* Report)
{
    m_viewer->setReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TCF_Preview7::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TCF_Preview7::FormShow()
{
    Executed = false;
    const QSignalBlocker block(zoomList);
    zoomList->setCurrentIndex(0);
    // The first tab stop takes the focus when the window activates, also
    // when an earlier showing left it elsewhere.
    pageField->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::pageFieldEnter(QObject*)
{
    if (Executed || m_busy > 0)
        return;
    whileBusy([this] {
        m_viewer->printToDevices();
        Executed = true;
    });
}

void TCF_Preview7::whileBusy(const std::function<void()>& work)
{
    ++m_busy;
    app::runGuarded(work, this);
    if (--m_busy == 0 && m_closePending) {
        m_closePending = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TCF_Preview7::closeEvent(QCloseEvent* e)
{
    if (m_busy > 0) {
        m_closePending = true;
        m_viewer->cancelGeneration();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TCF_Preview7::pageFieldExit(QObject*)
{
    app::runGuarded([this] { m_viewer->gotoPage(pageNumberOf(pageField->Value())); }, this);
}

void TCF_Preview7::pageFieldKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    report::ReportViewer* v = m_viewer;
    const bool ctrlOnly = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // Bottom of the page; never negative when the page fits the window.
    auto bottom = [v] { return qMax(0, v->verticalRange() - v->clientHeight()); };
    const int step = v->verticalIncrement();
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pageFieldExit(Sender);
        break;
    case Qt::Key_PageUp:
        if (v->verticalPosition() == 0) {
            if (v->absolutePageNo() > 1) {
                v->priorPage();
                v->setVerticalPosition(bottom());
            }
        } else {
            v->setVerticalPosition(v->verticalPosition() - 10 * step);
        }
        break;
    case Qt::Key_PageDown:
        if (v->verticalPosition() == bottom()) {
            if (v->absolutePageNo() < v->pageCount()) {
                v->nextPage();
                v->setVerticalPosition(0);
            }
        } else {
            v->setVerticalPosition(v->verticalPosition() + 10 * step);
        }
        break;
    case Qt::Key_End:
        if (ctrlOnly)
            v->lastPage();
        else
            v->setVerticalPosition(bottom());
        break;
    case Qt::Key_Home:
        if (ctrlOnly)
            v->firstPage();
        else
            v->setVerticalPosition(0);
        break;
    case Qt::Key_Left: v->setHorizontalPosition(v->horizontalPosition() - v->horizontalIncrement()); break;
    case Qt::Key_Right: v->setHorizontalPosition(v->horizontalPosition() + v->horizontalIncrement()); break;
    case Qt::Key_Up: v->setVerticalPosition(v->verticalPosition() - step); break;
    case Qt::Key_Down: v->setVerticalPosition(v->verticalPosition() + step); break;
    default: break;
    }
}

void TCF_Preview7::viewerPageChange() { pageField->SetValue(m_viewer->absolutePageNo()); }

void TCF_Preview7::viewerStatusChange()
{
    L_Status->setText(m_viewer->status());
    // Progress arrives while the generation holds the event loop.
    if (L_Status->isVisible())
        L_Status->repaint();
}

void TCF_Preview7::firstPageButtonClick() { m_viewer->firstPage(); }
void TCF_Preview7::priorPageButtonClick() { m_viewer->priorPage(); }
void TCF_Preview7::nextPageButtonClick() { m_viewer->nextPage(); }
void TCF_Preview7::lastPageButtonClick() { m_viewer->lastPage(); }

void TCF_Preview7::zoomListChange()
{
    using Zoom = report::ReportViewer::ZoomSetting;
    const QString text = zoomList->currentText();
    if (text == u"Largura da Página")
        m_viewer->setZoomSetting(Zoom::PageWidth);
    else if (text == u"Página Inteira")
        m_viewer->setZoomSetting(Zoom::WholePage);
    else if (text == u"Tamanho Normal")
        m_viewer->setZoomPercentage(100);
    else if (text == u"10%")
        m_viewer->setZoomPercentage(10);
    else if (text == u"25%")
        m_viewer->setZoomPercentage(25);
    else if (text == u"50%")
        m_viewer->setZoomPercentage(50);
    else if (text == u"75%")
        m_viewer->setZoomPercentage(75);
    else if (text == u"100%")
        m_viewer->setZoomPercentage(100);
    else if (text == u"150%")
        m_viewer->setZoomPercentage(150);
    pageField->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::B_ImprimeClick()
{
    whileBusy([this] {
        m_viewer->print();
        // Accepted by a stopped queue: the job waits there; the user must know.
        if (const QString held = m_viewer->report() ? m_viewer->report()->lastPrintJob().warning() : QString();
            !held.isEmpty())
            app::showWarning(held, this);
    });
}

void TCF_Preview7::B_SairClick() { close(); }
void TCF_Preview7::printActionClick() { B_Imprime->click(); }
void TCF_Preview7::closeActionClick()
{
    // Esc while the report generates stops the generation and keeps the
    // pages done so far on show; the next Esc closes.
    if (m_viewer->isGenerating()) {
        B_Cancelar->click();
        return;
    }
    B_Sair->click();
}

void TCF_Preview7::B_CancelarClick() { m_viewer->cancelGeneration(); }

void TCF_Preview7::generatingChanged(bool generating)
{
    B_Cancelar->setVisible(generating);
    for (QWidget* w : std::initializer_list<QWidget*>{B_Imprime, B_ExportaPDF, B_Planilha})
        w->setEnabled(!generating);
    printAction->setEnabled(!generating);
}
void TCF_Preview7::goToPageActionClick() { pageField->setFocus(Qt::ShortcutFocusReason); }
void TCF_Preview7::zoomActionClick() { zoomList->setFocus(Qt::ShortcutFocusReason); }

void TCF_Preview7::B_IndiceClick() { outlinePanel->setVisible(B_Indice->isChecked()); }
void TCF_Preview7::B_MiniaturasClick() { thumbnails->setVisible(B_Miniaturas->isChecked()); }

void TCF_Preview7::B_LocalizarClick() { findBar->activate(); }

QString TCF_Preview7::exportFileName(const QString& caption, const QString& extension, const QString& filter)
{
    // The last folder an export went to, kept in the user's settings; the
    // Documents folder the first time.
    QSettings settings(QSettings::UserScope, QStringLiteral("R08"), QStringLiteral("R08"));
    const QString lastFolderKey = QStringLiteral("Visualizacao/UltimaPasta");
    QString dir = settings.value(lastFolderKey).toString();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(dir).isDir())
        dir = QDir::homePath();   // an account without a Documents folder
    const report::Report* rel = m_viewer->report();
    QString base = rel && !rel->exportName.isEmpty() ? rel->exportName
                   : m_viewer->document()          ? m_viewer->document()->title()
                                                 : QString();
    if (base.isEmpty())
        base = QStringLiteral("relatorio");
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    QString fileName = QFileDialog::getSaveFileName(this, caption, QDir(dir).filePath(base + QLatin1Char('.') + extension),
                                                    filter);
    if (fileName.isEmpty())
        return fileName;
    if (!fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        fileName += QLatin1Char('.') + extension;
    settings.setValue(lastFolderKey, QFileInfo(fileName).absolutePath());
    return fileName;
}

void TCF_Preview7::B_ExportaPDFClick()
{
    const QString fileName = exportFileName(QStringLiteral("Exportar para PDF"), QStringLiteral("pdf"),
                                            QStringLiteral("Arquivos PDF (*.pdf)"));
    if (!fileName.isEmpty())
        ExportaPDF(fileName);
}

bool TCF_Preview7::ExportaPDF(const QString& FileName)
{
    return exportFile([&] {
        m_viewer->exportToPdf(FileName);
        return true;
    }, QStringLiteral("PDF gravado em %1").arg(FileName));
}

bool TCF_Preview7::exportFile(const std::function<bool()>& write, const QString& done)
{
    bool ok = false;
    whileBusy([&] { ok = write(); });
    if (ok)
        L_Status->setText(done);
    return ok;
}

void TCF_Preview7::B_PlanilhaClick()
{
    const QString fileName = exportFileName(QStringLiteral("Exportar para planilha"), QStringLiteral("xlsx"),
                                            QStringLiteral("Planilhas do Excel (*.xlsx)"));
    if (!fileName.isEmpty())
        ExportaPlanilha(fileName);
}

bool TCF_Preview7::ExportaPlanilha(const QString& FileName)
{
    return exportFile([&] { return m_viewer->exportToXlsx(FileName); },
                      QStringLiteral("Planilha gravada em %1").arg(FileName));
}
