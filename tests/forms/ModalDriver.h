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
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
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
        if (!modal || m_busy)
            return;
        m_busy = true;
        if (!m_actions.empty() && m_actions.front()(modal)) {
            m_actions.pop_front();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (ok)
                ok->click();
            else
                box->done(0);
        }
        m_busy = false;
    }

    QTimer m_timer;
    std::deque<Action> m_actions;
    bool m_busy = false;
};
