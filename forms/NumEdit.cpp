#include "NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>
#include <memory>

namespace {

int g_beeps = 0;

QChar decimalSeparator()
{
    const QString sep = QLocale().decimalPoint();
    return sep.isEmpty() ? QChar(u'.') : sep.at(0);
}

// Qt hands control keys over as key codes; the filter works on the
// characters an edit control receives for them.
QChar characterOf(const QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy))
        return QChar(3);
    if (e->matches(QKeySequence::Paste))
        return QChar(22);
    if (e->matches(QKeySequence::Cut))
        return QChar(24);
    switch (e->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    default: break;
    }
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return QChar(char16_t(e->key() - Qt::Key_A + 1));
    const QString t = e->text();
    if (t.isEmpty() || t.at(0).unicode() < 0x20 || t.at(0).unicode() == 0x7f)
        return {};
    return t.at(0);
}

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// What the parser reads of a text, kept as a well-formed number text: a
// leading minus, the digits, the first separator (none without decimals) and
// at most `decimals` digits after it. Each character's fate depends only on
// those before it, so the result for a prefix is a prefix of the result.
QString numberText(const QString& text, QChar sep, int decimals)
{
    QString out;
    int sepAt = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'-' && i == 0)
            out += c;
        else if (isAsciiDigit(c) && (sepAt < 0 || out.size() - sepAt - 1 < decimals))
            out += c;
        else if (c == sep && sepAt < 0 && decimals > 0) {
            sepAt = int(out.size());
            out += c;
        }
    }
    return out;
}

} // namespace

TNumEdit::TNumEdit(QWidget* owner)
    : QLineEdit(owner)
{
    applyAlignment();
}

TNumEdit::~TNumEdit() = default;

int TNumEdit::BeepCount() { return g_beeps; }

double TNumEdit::ParseText(const QString& text)
{
    const QChar sep = decimalSeparator();
    QString acc = QStringLiteral("0");
    bool hasSep = false;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            acc += c;
        } else if (c == sep && !hasSep) {
            acc += u'.';
            hasSep = true;
        }
    }
    if (acc.endsWith(u'.'))
        acc += u'0';
    double value = acc.toDouble();
    if (acc != QLatin1String("0") && text.startsWith(u'-'))
        value = -value;
    return value;
}

double TNumEdit::Value() const { return ParseText(text()); }

QString TNumEdit::fixedText(double value) const
{
    QLocale loc;
    loc.setNumberOptions(loc.numberOptions() | QLocale::OmitGroupSeparator);
    const double scale = std::pow(10.0, m_decimals);
    if (std::round(std::fabs(value) * scale) == 0)
        value = 0; // no "-0,00"
    return loc.toString(value, 'f', m_decimals);
}

QString TNumEdit::DisplayText() const
{
    if (!m_showSeparator)
        return fixedText(Value());
    QLocale loc;
    loc.setNumberOptions(loc.numberOptions() & ~QLocale::OmitGroupSeparator);
    double value = Value();
    const double scale = std::pow(10.0, m_decimals);
    if (std::round(std::fabs(value) * scale) == 0)
        value = 0;
    return loc.toString(value, 'f', m_decimals);
}

void TNumEdit::SetValue(double value)
{
    setText(fixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetDecimals(int decimals)
{
    m_decimals = qBound(0, decimals, 255);
    SetValue(Value());
}

void TNumEdit::SetAlignment(TAlignment alignment)
{
    if (alignment != m_alignment) {
        m_alignment = alignment;
        applyAlignment();
    }
    if (hasFocus())
        selectAll();
}

void TNumEdit::SetShowSeparator(bool show)
{
    if (show != m_showSeparator) {
        m_showSeparator = show;
        update();
    }
}

void TNumEdit::applyAlignment()
{
    Qt::Alignment h = Qt::AlignRight;
    if (m_alignment == taLeftJustify)
        h = Qt::AlignLeft;
    else if (m_alignment == taCenter)
        h = Qt::AlignHCenter;
    QLineEdit::setAlignment(h | Qt::AlignVCenter);
}

void TNumEdit::beep()
{
    ++g_beeps;
    QApplication::beep();
    emit beeped();
}

bool TNumEdit::allSelected() const
{
    return text().isEmpty() || selectedText().size() == text().size();
}

int TNumEdit::caretPos() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

QChar TNumEdit::filterChar(QChar key)
{
    if (key.isNull())
        return key;
    const QChar sep = decimalSeparator();
    if (key == u',' || key == u'.')
        key = sep;

    const char16_t c = key.unicode();
    const bool admitted = c == 3 || c == 8 || c == 22 || c == 24 || c == u',' || c == u'-'
        || c == u'.' || isAsciiDigit(key);
    if (!admitted) {
        beep();
        return {};
    }
    // Nothing may go in front of the minus sign, also when the text reads as
    // zero ("-", "-0").
    if (text().startsWith(u'-') && caretPos() == 0 && !hasSelectedText() && key != u'-') {
        beep();
        return {};
    }
    if (key == sep && m_decimals == 0) {
        beep();
        return {};
    }

    if (key == u'-' && !allSelected()) {
        const QString old = text();
        const int pos = cursorPosition();
        const double v = Value();
        QString t = old;
        if (v > 0)
            t.prepend(u'-');
        else if (v < 0)
            t.remove(0, 1);
        if (t != old) {
            setText(t);
            setCursorPosition(qMax(0, pos + int(t.size()) - int(old.size())));
        }
        return {};
    }

    if (key == sep) {
        const QString t = text();
        const int at = t.indexOf(sep);
        if (at >= 0 && !allSelected()) {
            setCursorPosition(at + 1);
            return {};
        }
        if (!allSelected()) {
            // The separator takes the place of a selection, which goes first:
            // a selection from the start holds the minus, so nothing is left
            // for the separator to land in front of.
            const int pos = caretPos();
            QString cut = t;
            cut.remove(pos, selectedText().size());
            if (cut.size() - pos > m_decimals)
                cut.truncate(pos + m_decimals);
            if (cut != t) {
                setText(cut);
                setCursorPosition(pos);
            }
        }
    }

    // Decimal-part limit: keep at most Decimals digits after the separator.
    if (c != 8) {
        QString t = text();
        const int at = t.indexOf(sep);
        const int pos = caretPos();
        if (at >= 0 && pos > at && !hasSelectedText() && t.size() - at - 1 >= m_decimals) {
            if (pos < t.size()) {
                t.chop(1);
                setText(t);
                setCursorPosition(pos);
            } else {
                beep();
                return {};
            }
        }
    }
    return key;
}

bool TNumEdit::event(QEvent* e)
{
    // A hidden control is nobody's active control: showing it again with the
    // focus is a new entry.
    if (e->type() == QEvent::Hide) {
        m_active = false;
        m_selectOnClick = false;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->matches(QKeySequence::Copy) || ke->matches(QKeySequence::Paste)
            || ke->matches(QKeySequence::Cut)) {
            e->accept();
            return true;
        }
        // The window's shortcuts (Ctrl+Z, Ctrl+G...) come before the edit's own.
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            e->ignore();
            return false;
        }
    }
    return QLineEdit::event(e);
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    if (OnKeyDown) {
        OnKeyDown(this, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    const QChar original = characterOf(e);
    if (original.isNull()) { // navigation and editing keys that type nothing
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar ch = original;
    if (OnKeyPress)
        OnKeyPress(this, ch);
    ch = filterChar(ch);
    e->accept();
    if (ch.isNull())
        return;
    // Like an edit without automatic scrolling, the text never outgrows the
    // field: a character that would not fit is dropped.
    if (ch.unicode() >= 0x20 && !fits(ch))
        return;
    if (ch.unicode() == 22) {
        pasteNumber();
    } else if (ch == original) {
        QLineEdit::keyPressEvent(e);
    } else if (ch.unicode() >= 0x20) {
        QKeyEvent typed(QEvent::KeyPress, 0, e->modifiers() & ~Qt::ControlModifier, QString(ch));
        QLineEdit::keyPressEvent(&typed);
    }
}

void TNumEdit::pasteNumber()
{
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text();
    const QString t = text();
    const int from = caretPos();
    const QString before = t.left(from) + clip;
    const QString after = t.mid(from + int(selectedText().size()));
    const QChar sep = decimalSeparator();
    const QString pasted = numberText(before + after, sep, m_decimals);
    setText(pasted);
    setCursorPosition(int(numberText(before, sep, m_decimals).size()));
}

void TNumEdit::contextMenuEvent(QContextMenuEvent* e)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's Paste keeps the text a number, as Ctrl+V does. Qt names
    // the entry by its text, which ends with the Paste shortcut.
    const QString pasteKey = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions()) {
        if (a->text().endsWith(pasteKey)) {
            a->disconnect(this);
            connect(a, &QAction::triggered, this, &TNumEdit::pasteNumber);
        }
    }
    menu->exec(e->globalPos());
}

bool TNumEdit::fits(QChar typed) const
{
    QString t = text();
    int pos = cursorPosition();
    if (hasSelectedText()) {
        pos = selectionStart();
        t.remove(pos, selectedText().size());
    }
    t.insert(pos, typed);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    return fontMetrics().horizontalAdvance(t) <= r.width() - 4; // the edit's own 2-pixel margins
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    const bool entry = !m_active;
    if (entry) {
        m_active = true;
        setText(fixedText(Value()));
    }
    QLineEdit::focusInEvent(e);
    if (entry) {
        if (OnEnter)
            OnEnter(this);
        selectAll();
        m_selectOnClick = e->reason() == Qt::MouseFocusReason;
    }
    update();
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    update();
    // Another window or a popup taking the focus is no exit from the field.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason
        || !m_active)
        return;
    m_selectOnClick = false;
    const double v = Value();
    const bool inRange = (MinValue == 0 && MaxValue == 0) || (MinValue <= v && v <= MaxValue);
    if (inRange) {
        m_active = false;
        if (OnExit)
            OnExit(this);
        return;
    }
    if (OnOutOfRange)
        OnOutOfRange(this);
    else
        beep();
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    const bool first = m_selectOnClick;
    m_selectOnClick = false;
    QLineEdit::mousePressEvent(e);
    if (first && e->button() == Qt::LeftButton)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    p.setClipRect(r);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, int(alignment()), DisplayText());
}
