#include "platform/app/ErrorDisplay.h"

#include "platform/app/Error.h"
#include "platform/app/MessageBox.h"

namespace app {

void showException(const std::exception& e, QWidget* parent)
{
    if (dynamic_cast<const SilentAbort*>(&e))
        return;
    showError(QString::fromUtf8(e.what()), parent);
}

bool runGuarded(const std::function<void()>& handler, QWidget* parent)
{
    try {
        handler();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        showException(e, parent);
        return false;
    }
}

} // namespace app
