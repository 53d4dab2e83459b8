#include "platform/app/ModulePlatform.h"

#include "platform/app/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <windows.h>

namespace app {

QString moduleDirectory()
{
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH];
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&moduleDirectory), &self)
        && GetModuleFileNameW(self, path, MAX_PATH) > 0)
        return QFileInfo(QString::fromWCharArray(path)).absolutePath();
    return QDir::currentPath();
}

void prepareQtPlugins()
{
    const QString plugins = QDir(moduleDirectory()).filePath(QStringLiteral("plugins"));
    QCoreApplication::addLibraryPath(plugins);
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    if (platform.isEmpty())
        platform = QStringLiteral("windows");
    const QString plugin = QDir(plugins).filePath(QStringLiteral("platforms/q%1.dll").arg(platform));
    if (!QFileInfo::exists(plugin))
        throw Error(QStringLiteral("O módulo R08 não encontrou o plugin de plataforma do Qt: %1. "
                                   "Copie a pasta plugins que acompanha o módulo para junto dele.")
                        .arg(QDir::toNativeSeparators(plugin)));
}

bool readAheadOnSecondSession() { return false; }

} // namespace app
