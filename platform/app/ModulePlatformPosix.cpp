#include "platform/app/ModulePlatform.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace app {

QString moduleDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleDirectory), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

void prepareQtPlugins() {}

bool readAheadOnSecondSession() { return true; }

} // namespace app
