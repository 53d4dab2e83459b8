#include "platform/app/Application.h"

#include "platform/app/Language.h"
#include "platform/app/ModulePlatform.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace app {
namespace {
// QApplication keeps references to argc/argv for its whole life.
int g_argc = 1;
char g_arg0[] = "R08";
char* g_argv[] = {g_arg0, nullptr};
QApplication* g_owned = nullptr;
}

QApplication* ensureApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return existing;
    if (!g_owned) {
        prepareQtPlugins();
        g_owned = new QApplication(g_argc, g_argv);
    }
    return g_owned;
}

bool ownsApplication() { return g_owned != nullptr; }

void releaseApplication()
{
    if (!g_owned)
        return;
    // Forms the module left alive (non-modal reports) go with the application.
    // Deleting one window may delete others it owns: hold them by guarded pointers.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parent())
            windows.append(w);
    for (const QPointer<QWidget>& w : std::as_const(windows))
        delete w.data();
    removeModuleTranslations();
    delete g_owned;
    g_owned = nullptr;
}

} // namespace app
