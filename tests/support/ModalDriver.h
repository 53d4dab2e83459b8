#pragma once
// Drives modal widgets the way a person would: a timer looks at the active
// modal widget and runs the next queued action on it. A message box no action
// claims is read and answered with its OK button.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <functional>

// What a modal widget showed.
struct ModalSeen {
    QString title;
    QString text;       // a message box's text
    QString className;
};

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

    // An action: records what the modal widget showed and closes it (OK for a
    // message box, reject for a dialog).
    static Action recordAndClose(QList<ModalSeen>* seen)
    {
        return [seen](QWidget* w) {
            ModalSeen s{w->windowTitle(), {}, QString::fromLatin1(w->metaObject()->className())};
            if (auto* box = qobject_cast<QMessageBox*>(w))
                s.text = box->text();
            seen->append(s);
            close(w);
            return true;
        };
    }

    // Closes the next modal widget that appears, recording what it showed;
    // gives up after `looks` looks without one.
    static void closeNextModal(QList<ModalSeen>* seen, int looks = 200)
    {
        auto* driver = new ModalDriver;
        driver->then(recordAndClose(seen));
        driver->m_looksLeft = looks;
        driver->m_deleteWhenIdle = true;
    }

private:
    static void close(QWidget* w)
    {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->done(0);
        } else if (auto* d = qobject_cast<QDialog*>(w)) {
            d->reject();
        } else {
            w->close();
        }
    }

    void tick()
    {
        if (m_deleteWhenIdle && (m_actions.empty() || m_looksLeft-- <= 0)) {
            m_timer.stop();
            deleteLater();
            return;
        }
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
            close(box);
        }
    }

    QTimer m_timer;
    std::deque<Action> m_actions;
    bool m_deleteWhenIdle = false;
    int m_looksLeft = 0;
};

// The one-shot form: closes the next modal widget, recording what it showed.
inline void closeNextModal(QList<ModalSeen>* seen, int looks = 200)
{
    ModalDriver::closeNextModal(seen, looks);
}
