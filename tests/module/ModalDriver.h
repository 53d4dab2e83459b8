#pragma once
// Drives modal dialogs the way a person would: a timer finds the active modal
// widget, records its title and text, and presses its default button.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

struct ModalSeen {
    QString title;
    QString text;
    QString className;
};

// Closes the next modal widget that appears; `seen` receives what it showed.
inline void closeNextModal(QList<ModalSeen>* seen, int attempts = 200)
{
    QTimer::singleShot(20, qApp, [seen, attempts] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            if (attempts > 0)
                closeNextModal(seen, attempts - 1);
            return;
        }
        ModalSeen s{w->windowTitle(), {}, QString::fromLatin1(w->metaObject()->className())};
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            s.text = box->text();
            seen->append(s);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            return;
        }
        seen->append(s);
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    });
}
