#include "ErrorDisplay.h"

#include <QApplication>
#include <QMessageBox>

#if !defined(R08_HAVE_APP)

namespace widgets {

void showException(const std::exception& error, QWidget* parent)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    QString::fromUtf8(error.what()), QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.exec();
}

void runHandler(const std::function<void()>& handler, QWidget* parent)
{
    try {
        handler();
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        showException(e, parent);
    }
}

} // namespace widgets
#endif
