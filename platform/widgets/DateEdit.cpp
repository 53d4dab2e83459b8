#include "platform/widgets/DateEdit.h"

#include "platform/app/Language.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace widgets {

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");
}

DateEdit::DateEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("dateText"));
    m_edit->setInputMask(QStringLiteral("99/99/9999;_"));
    m_edit->installEventFilter(this);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("dateCalendar"));
    m_button->setText(QStringLiteral("▾"));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_edit, &QLineEdit::editingFinished, this, &DateEdit::commit);
    connect(m_button, &QToolButton::clicked, this, &DateEdit::showCalendar);
}

QString DateEdit::text() const
{
    return m_date.isValid() ? m_date.toString(kFormat) : QString();
}

void DateEdit::setDate(const QDate& date)
{
    const QDate d = date.isValid() ? date : QDate();
    m_edit->setText(d.isValid() ? d.toString(kFormat) : QString());
    if (d == m_date)
        return;
    m_date = d;
    emit dateChanged(m_date);
}

void DateEdit::commit()
{
    QString digits = m_edit->text();
    digits.remove(QLatin1Char('/')).remove(QLatin1Char('_')).remove(QLatin1Char(' '));
    if (digits.isEmpty()) {
        setDate(QDate());
        return;
    }
    const QDate typed = QDate::fromString(m_edit->text(), kFormat);
    setDate(typed.isValid() ? typed : m_date);
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        commit();
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateEdit::showCalendar()
{
    commit();
    QMenu menu(this);
    auto* calendar = new QCalendarWidget(&menu);
    // Month and day names in Portuguese, weeks from Sunday, as calendars in Brazil.
    calendar->setLocale(app::moduleLocale());
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(calendar);
    menu.addAction(action);
    connect(calendar, &QCalendarWidget::activated, &menu, [&](const QDate& d) {
        setDate(d);
        menu.close();
    });
    connect(calendar, &QCalendarWidget::clicked, &menu, [&](const QDate& d) {
        setDate(d);
        menu.close();
    });
    menu.exec(mapToGlobal(QPoint(0, height())));
    m_edit->setFocus();
}

} // namespace widgets
