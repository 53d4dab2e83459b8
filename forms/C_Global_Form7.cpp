#include "C_Global_Form7.h"
#include "platform/widgets/FormFont.h"

#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>

TCF_Global_Form7::TCF_Global_Form7(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(widgets::formFont());
    // A palette of its own gives each widget of this form new keys into the
    // style's pixmap cache, so nothing drawn for one form is reused by the
    // next and the cache fills with dead pixmaps (and, in Qt 6.4, with keys
    // it never drops). Set it only where the text is not black already.
    if (palette().color(QPalette::WindowText) != QColor(Qt::black)) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        setPalette(pal);
    }

    auto white = [](QWidget* w) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
    };

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFrameShape(QFrame::NoFrame);
    white(Panel_ToolBar);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    white(Panel_TopToolBar);

    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    white(ToolBar1);
    m_toolBarLayout = new QHBoxLayout(ToolBar1);
    m_toolBarLayout->setContentsMargins(0, 2, 0, 2);
    m_toolBarLayout->setSpacing(0);

    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setFixedSize(4, 26);
    m_toolBarLayout->addWidget(Template_Separator1, 0, Qt::AlignTop);

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    white(Panel_Separator_1);
    m_toolBarLayout->addWidget(Panel_Separator_1, 0, Qt::AlignTop);
    m_toolBarLayout->addStretch(1);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    setClientSize(615, 335);
    qApp->installEventFilter(this);
}

TCF_Global_Form7::~TCF_Global_Form7()
{
    qApp->removeEventFilter(this);
}

void TCF_Global_Form7::setClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TCF_Global_Form7::addToolBarItem(QWidget* item)
{
    item->setParent(ToolBar1);
    m_toolBarLayout->insertWidget(m_toolBarLayout->count() - 1, item, 0, Qt::AlignTop);
}

void TCF_Global_Form7::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    Panel_ToolBar->setGeometry(0, 0, w, 37);
    Panel_TopToolBar->setGeometry(0, 0, w, 5);
    ToolBar1->setGeometry(0, 5, w, 30);
    Bevel_Panel->setGeometry(0, 34, w, 3);
}

void TCF_Global_Form7::showEvent(QShowEvent* event)
{
    if (!m_centred) {
        m_centred = true;
        if (QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            QRect frame = frameGeometry();
            frame.moveCenter(area.center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close these forms; only their own buttons do.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TCF_Global_Form7::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only the first delivery, to the focused control of this form.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget != QApplication::focusWidget() || widget->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // In a memo Ctrl+Enter starts a new line, as in the memos of Windows.
    if (enter && (key->modifiers() & Qt::ControlModifier) && qobject_cast<QPlainTextEdit*>(widget))
        return false;
    QChar ch = enter ? QChar(13) : (key->text().isEmpty() ? QChar() : key->text().at(0));
    if (ch.isNull())
        return false;
    FormKeyPress(widget, ch);
    return ch.isNull();
}

void TCF_Global_Form7::FormKeyPress(QObject* Sender, QChar& Key)
{
    Q_UNUSED(Sender);
    if (Key != QChar(13))
        return;
    QWidget* focused = QApplication::focusWidget();
    if (auto* grid = qobject_cast<widgets::DBGrid*>(focused)) {
        grid->selectNextColumn();
        return;   // the grid receives the key as well
    }
    Key = QChar(0);
    focusNextPrevChild(true);
}
