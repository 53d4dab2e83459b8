#include "platform/app/Language.h"

#include "platform/app/Application.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>

// The module starts from a load-time hook, which may run before the static
// initializer that registers this library's resources.
static void registerTranslationResources()
{
    Q_INIT_RESOURCE(qt_translations);
}

namespace app {
namespace {
std::unique_ptr<QTranslator> g_translator;
}

QLocale moduleLocale() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

void installModuleTranslations()
{
    if (g_translator || !ownsApplication())
        return;
    // Debian's Qt translations, carried inside the module like its fonts.
    registerTranslationResources();
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/r08/translations/qtbase_pt_BR.qm"))) {
        qWarning("R08: Qt's Portuguese translations did not load; Qt's dialogs stay in English.");
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    g_translator = std::move(translator);
}

void removeModuleTranslations()
{
    if (!g_translator)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(g_translator.get());
    g_translator.reset();
}

} // namespace app
