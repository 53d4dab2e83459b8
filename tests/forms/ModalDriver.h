#pragma once
// Acts on modal widgets the way a person would: a timer looks at the active
// modal widget and runs the next queued action on it. Message boxes that no
// action claims are read and answered with their OK button.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

class ModalDriver : public QObject {
public:
    // An action returns true when it handled the widget (then it is dropped).
    using Action = std::function<bool(QWidget* modal)>;

    ModalDriver()
    {
        m_timer.setInterval(20);
        // Each look runs as a posted call, not inside the timer's dispatch:
        // timers keep firing while an action sits in a nested modal loop.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            QMetaObject::invokeMethod(this, [this] { tick(); }, Qt::QueuedConnection);
        });
        m_timer.start();
    }

    void then(Action action) { m_actions.push_back(std::move(action)); }
    bool idle() const { return m_actions.empty(); }

    // Texts of the message boxes answered by the default rule.
    QStringList messages;

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Taken off the queue while it runs: it may open a nested modal.
        if (!m_actions.empty()) {
            Action action = std::move(m_actions.front());
            m_actions.pop_front();
            if (action(modal))
                return;
            m_actions.push_front(std::move(action));
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (ok)
                ok->click();
            else
                box->done(0);
        }
    }

    QTimer m_timer;
    std::deque<Action> m_actions;
};
