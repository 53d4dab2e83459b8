#include "U_Preview7.h"

#include "NumEdit.h"
#include "platform/report/Report.h"
#include "platform/report/viewer/FindBar.h"
#include "platform/report/viewer/OutlinePanel.h"
#include "platform/report/viewer/ReportViewer.h"
#include "platform/report/viewer/ThumbnailStrip.h"
#include "platform/app/ErrorDisplay.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {

const QColor kNavy(0, 0, 128);

enum class Glyph { First, Prior, Next, Last, Print, Exit };

// Button images drawn at run time: no image files to ship.
QIcon glyph(Glyph g, int size)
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
    return QIcon(pm);
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint, Glyph g, QSize size,
                         int iconSize)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(glyph(g, iconSize));
    b->setIconSize(QSize(iconSize, iconSize));
    b->setFixedSize(size);
    b->setAutoRaise(true);
    // Speed buttons never take the focus: the page field stays the first stop.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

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
    QFont f(QStringLiteral("MS Sans Serif"));
    // Where that face is missing, an Arial-metric one keeps the captions
    // within their boxes.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setPixelSize(11);
    setFont(f);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(false);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    buildToolBar();
    root->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(true);
    ppViewer1 = new report::ReportViewer(Splitter1);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setZoomSetting(report::ReportViewer::ZoomSetting::PageWidth);
    // Outline and thumbnails at the left of the page, both shown on opening.
    OutlinePanel1 = new report::OutlinePanel(ppViewer1, Splitter1);
    Thumbnails1 = new report::ThumbnailStrip(ppViewer1, Splitter1);
    Splitter1->insertWidget(0, OutlinePanel1);
    Splitter1->insertWidget(1, Thumbnails1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setStretchFactor(2, 1);
    Splitter1->setSizes({200, 160, 581});
    root->addWidget(Splitter1, 1);

    FindBar1 = new report::FindBar(ppViewer1, this);
    FindBar1->hide();
    root->addWidget(FindBar1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    QPalette sp = L_Status->palette();
    sp.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(sp);
    B_Cancelar = new QToolButton(Panel1);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    B_Cancelar->setText(QStringLiteral("Cancelar"));
    B_Cancelar->setToolTip(QStringLiteral("Parar a geração do relatório (Esc)"));
    B_Cancelar->setAutoRaise(true);
    B_Cancelar->setFocusPolicy(Qt::NoFocus);
    B_Cancelar->setFixedHeight(15);
    B_Cancelar->hide();
    auto* statusLay = new QHBoxLayout(Panel1);
    statusLay->setContentsMargins(4, 0, 4, 0);
    statusLay->addWidget(L_Status, 1);
    statusLay->addWidget(B_Cancelar);
    root->addWidget(Panel1);
    connect(B_Cancelar, &QToolButton::clicked, this, &TCF_Preview7::B_CancelarClick);

    buildMenu();

    connect(ppViewer1, &report::ReportViewer::pageChanged, this, [this] { ppViewer1PageChange(); });
    connect(ppViewer1, &report::ReportViewer::statusChanged, this, [this] { ppViewer1StatusChange(); });
    connect(ppViewer1, &report::ReportViewer::generatingChanged, this, &TCF_Preview7::generatingChanged);
    connect(ppViewer1, &report::ReportViewer::documentChanged, this, [this] {
        // A report without outline nodes shows no empty outline panel.
        const bool outline = !ppViewer1->document() || !ppViewer1->document()->outline().empty();
        B_Indice->setEnabled(outline);
        OutlinePanel1->setVisible(outline && B_Indice->isChecked());
        fitPageField();
    });

    NumEdit1->OnEnter = [this](QObject* s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](QObject* s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) { NumEdit1KeyDown(s, k, m); };

    setTabOrder(NumEdit1, TelmorComboBox1);
    resize(941, 658);
}

TCF_Preview7::~TCF_Preview7() = default;

void TCF_Preview7::buildToolBar()
{
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    auto* outer = new QVBoxLayout(ToolBar1);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    outer->addLayout(row);
    auto* edge = new QFrame(ToolBar1);
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    outer->addWidget(edge);

    // The page field comes first in the focus chain, so it is created first.
    Panel4 = new QFrame(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedSize(543, 50);
    Panel2 = groupPanel(Panel4, "Panel2", QStringLiteral("Paginação"), 155);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setFixedSize(34, 24);
    NumEdit1->SetAlignment(TNumEdit::taCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetValue(1);
    NumEdit1->MinValue = 0;
    NumEdit1->MaxValue = 0;
    QFont nf = NumEdit1->font();
    nf.setBold(true);
    nf.setPixelSize(13);
    NumEdit1->setFont(nf);
    NumEdit1->setTextMargins(0, 0, 0, 0);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setFocusPolicy(Qt::StrongFocus);

    SpeedButton3 = speedButton(Panel2, "SpeedButton3", QStringLiteral("Primeira página"), Glyph::First, {25, 25}, 18);
    SpeedButton4 = speedButton(Panel2, "SpeedButton4", QStringLiteral("Página anterior"), Glyph::Prior, {25, 25}, 18);
    SpeedButton5 = speedButton(Panel2, "SpeedButton5", QStringLiteral("Próxima página"), Glyph::Next, {25, 25}, 18);
    SpeedButton6 = speedButton(Panel2, "SpeedButton6", QStringLiteral("Última página"), Glyph::Last, {25, 25}, 18);
    auto* paging = new QHBoxLayout;
    paging->setSpacing(1);
    paging->addWidget(SpeedButton3);
    paging->addWidget(SpeedButton4);
    paging->addWidget(NumEdit1);
    paging->addWidget(SpeedButton5);
    paging->addWidget(SpeedButton6);
    paging->addStretch();
    static_cast<QVBoxLayout*>(Panel2->layout())->addLayout(paging);

    Panel3 = groupPanel(Panel4, "Panel3", QStringLiteral("Zoom"), 138);
    TelmorComboBox1 = new QComboBox(Panel3);
    TelmorComboBox1->setObjectName(QStringLiteral("TelmorComboBox1"));
    TelmorComboBox1->setEditable(false);
    TelmorComboBox1->setFixedWidth(124);
    TelmorComboBox1->setToolTip(QStringLiteral("Zoom"));
    TelmorComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    TelmorComboBox1->setMaxVisibleItems(9);
    static_cast<QVBoxLayout*>(Panel3->layout())->addWidget(TelmorComboBox1);
    static_cast<QVBoxLayout*>(Panel3->layout())->addStretch();

    auto* groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(2);
    groups->addWidget(Panel2);
    groups->addWidget(Panel3);

    // Outline, thumbnails, find and exports: a third group in the room the
    // window's two leave.
    auto* tools = groupPanel(Panel4, "Panel5", QStringLiteral("Relatório"), 246);
    auto extra = [tools](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(tools);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(25);
        return b;
    };
    B_Indice = extra("B_Indice", QStringLiteral("Índice"), QStringLiteral("Mostrar ou ocultar o índice do relatório"));
    B_Indice->setCheckable(true);
    B_Indice->setChecked(true);
    B_Miniaturas = extra("B_Miniaturas", QStringLiteral("Miniaturas"),
                         QStringLiteral("Mostrar ou ocultar as miniaturas das páginas"));
    B_Miniaturas->setCheckable(true);
    B_Miniaturas->setChecked(true);
    B_Localizar = extra("B_Localizar", QStringLiteral("Localizar"), QStringLiteral("Localizar texto no relatório (Ctrl+F)"));
    B_ExportaPDF = extra("B_ExportaPDF", QStringLiteral("PDF"), QStringLiteral("Exportar o relatório para PDF"));
    B_Planilha = extra("B_Planilha", QStringLiteral("Planilha"), QStringLiteral("Exportar o relatório para planilha (.xlsx)"));
    auto* toolRow = new QHBoxLayout;
    toolRow->setSpacing(1);
    toolRow->addWidget(B_Indice);
    toolRow->addWidget(B_Miniaturas);
    toolRow->addWidget(B_Localizar);
    toolRow->addWidget(B_ExportaPDF);
    toolRow->addWidget(B_Planilha);
    toolRow->addStretch();
    static_cast<QVBoxLayout*>(tools->layout())->addLayout(toolRow);
    groups->addWidget(tools);
    groups->addStretch();

    B_Sair = speedButton(ToolBar1, "B_Sair", QStringLiteral("Fechar a janela"), Glyph::Exit, {65, 50}, 26);
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Imprime = speedButton(ToolBar1, "B_Imprime", QStringLiteral("Imprimir o relatório"), Glyph::Print, {65, 50}, 26);
    B_Imprime->setText(QStringLiteral("&Imprime"));
    for (QToolButton* b : {B_Sair, B_Imprime}) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        QFont bf = b->font();
        bf.setBold(true);
        b->setFont(bf);
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, kNavy);
        b->setPalette(pal);
    }
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    ToolButton7->setFixedSize(8, 50);

    row->addWidget(B_Sair);
    row->addWidget(B_Imprime);
    row->addWidget(ToolButton7);
    row->addWidget(Panel4);
    row->addStretch();

    connect(B_Sair, &QToolButton::clicked, this, &TCF_Preview7::B_SairClick);
    connect(B_Imprime, &QToolButton::clicked, this, &TCF_Preview7::B_ImprimeClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TCF_Preview7::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TCF_Preview7::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TCF_Preview7::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TCF_Preview7::SpeedButton6Click);
    connect(TelmorComboBox1, &QComboBox::activated, this, &TCF_Preview7::TelmorComboBox1Change);
    connect(B_Indice, &QToolButton::clicked, this, &TCF_Preview7::B_IndiceClick);
    connect(B_Miniaturas, &QToolButton::clicked, this, &TCF_Preview7::B_MiniaturasClick);
    connect(B_Localizar, &QToolButton::clicked, this, &TCF_Preview7::B_LocalizarClick);
    connect(B_ExportaPDF, &QToolButton::clicked, this, &TCF_Preview7::B_ExportaPDFClick);
    connect(B_Planilha, &QToolButton::clicked, this, &TCF_Preview7::B_PlanilhaClick);
}

void TCF_Preview7::fitPageField()
{
    // 34 pixels hold three digits; a longer report widens the field so that
    // its last page number is not cut.
    QLocale loc;
    loc.setNumberOptions(loc.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString widest = loc.toString(qMax(1, ppViewer1->pageCount()));
    const int needed = NumEdit1->fontMetrics().horizontalAdvance(widest) + 14;
    const int width = qMax(34, needed);
    const int grow = width - 34;
    NumEdit1->setFixedWidth(width);
    Panel2->setFixedWidth(155 + grow);
    Panel4->setFixedWidth(543 + grow);
}

void TCF_Preview7::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        PopupMenu1->addAction(a);
        addAction(a); // shortcuts work without opening the menu
        return a;
    };
    Imprime1 = item("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = item("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    Sair1 = item("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    connect(Imprime1, &QAction::triggered, this, &TCF_Preview7::Imprime1Click);
    connect(Irparapgina1, &QAction::triggered, this, &TCF_Preview7::Irparapgina1Click);
    connect(Zoom1, &QAction::triggered, this, &TCF_Preview7::Zoom1Click);
    connect(Sair1, &QAction::triggered, this, &TCF_Preview7::Sair1Click);

    // Not in the popup menu: find in the report.
    Localizar1 = new QAction(QStringLiteral("Localizar"), this);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Localizar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Localizar1);
    connect(Localizar1, &QAction::triggered, this, &TCF_Preview7::B_LocalizarClick);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
}

void TCF_Preview7::Execute(report::Report* Report)
{
    ppViewer1->setReport(Report);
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
    const QSignalBlocker block(TelmorComboBox1);
    TelmorComboBox1->setCurrentIndex(0);
    // The first tab stop takes the focus when the window activates, also
    // when an earlier showing left it elsewhere.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::NumEdit1Enter(QObject*)
{
    if (Executed || m_busy > 0)
        return;
    whileBusy([this] {
        ppViewer1->printToDevices();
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
        ppViewer1->cancelGeneration();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TCF_Preview7::NumEdit1Exit(QObject*)
{
    app::runGuarded([this] { ppViewer1->gotoPage(pageNumberOf(NumEdit1->Value())); }, this);
}

void TCF_Preview7::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
    report::ReportViewer* v = ppViewer1;
    const bool ctrlOnly = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // Bottom of the page; never negative when the page fits the window.
    auto bottom = [v] { return qMax(0, v->verticalRange() - v->clientHeight()); };
    const int step = v->verticalIncrement();
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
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

void TCF_Preview7::ppViewer1PageChange() { NumEdit1->SetValue(ppViewer1->absolutePageNo()); }

void TCF_Preview7::ppViewer1StatusChange()
{
    L_Status->setText(ppViewer1->status());
    // Progress arrives while the generation holds the event loop.
    if (L_Status->isVisible())
        L_Status->repaint();
}

void TCF_Preview7::SpeedButton3Click() { ppViewer1->firstPage(); }
void TCF_Preview7::SpeedButton4Click() { ppViewer1->priorPage(); }
void TCF_Preview7::SpeedButton5Click() { ppViewer1->nextPage(); }
void TCF_Preview7::SpeedButton6Click() { ppViewer1->lastPage(); }

void TCF_Preview7::TelmorComboBox1Change()
{
    using Zoom = report::ReportViewer::ZoomSetting;
    const QString text = TelmorComboBox1->currentText();
    if (text == u"Largura da Página")
        ppViewer1->setZoomSetting(Zoom::PageWidth);
    else if (text == u"Página Inteira")
        ppViewer1->setZoomSetting(Zoom::WholePage);
    else if (text == u"Tamanho Normal")
        ppViewer1->setZoomPercentage(100);
    else if (text == u"10%")
        ppViewer1->setZoomPercentage(10);
    else if (text == u"25%")
        ppViewer1->setZoomPercentage(25);
    else if (text == u"50%")
        ppViewer1->setZoomPercentage(50);
    else if (text == u"75%")
        ppViewer1->setZoomPercentage(75);
    else if (text == u"100%")
        ppViewer1->setZoomPercentage(100);
    else if (text == u"150%")
        ppViewer1->setZoomPercentage(150);
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::B_ImprimeClick()
{
    whileBusy([this] { ppViewer1->print(); });
}

void TCF_Preview7::B_SairClick() { close(); }
void TCF_Preview7::Imprime1Click() { B_Imprime->click(); }
void TCF_Preview7::Sair1Click()
{
    // Esc while the report generates stops the generation and keeps the
    // pages done so far on show; the next Esc closes.
    if (ppViewer1->isGenerating()) {
        B_Cancelar->click();
        return;
    }
    B_Sair->click();
}

void TCF_Preview7::B_CancelarClick() { ppViewer1->cancelGeneration(); }

void TCF_Preview7::generatingChanged(bool generating)
{
    B_Cancelar->setVisible(generating);
    for (QWidget* w : std::initializer_list<QWidget*>{B_Imprime, B_ExportaPDF, B_Planilha})
        w->setEnabled(!generating);
    Imprime1->setEnabled(!generating);
}
void TCF_Preview7::Irparapgina1Click() { NumEdit1->setFocus(Qt::ShortcutFocusReason); }
void TCF_Preview7::Zoom1Click() { TelmorComboBox1->setFocus(Qt::ShortcutFocusReason); }

void TCF_Preview7::B_IndiceClick() { OutlinePanel1->setVisible(B_Indice->isChecked()); }
void TCF_Preview7::B_MiniaturasClick() { Thumbnails1->setVisible(B_Miniaturas->isChecked()); }

void TCF_Preview7::B_LocalizarClick() { FindBar1->activate(); }

QString TCF_Preview7::exportFileName(const QString& caption, const QString& extension, const QString& filter)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString title = ppViewer1->document() ? ppViewer1->document()->title() : QString();
    QString base = title.isEmpty() ? QStringLiteral("relatorio") : title;
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    QString fileName = QFileDialog::getSaveFileName(this, caption, dir + QLatin1Char('/') + base + QLatin1Char('.') + extension,
                                                    filter);
    if (!fileName.isEmpty() && !fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        fileName += QLatin1Char('.') + extension;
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
        ppViewer1->exportToPdf(FileName);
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
    return exportFile([&] { return ppViewer1->exportToXlsx(FileName); },
                      QStringLiteral("Planilha gravada em %1").arg(FileName));
}
