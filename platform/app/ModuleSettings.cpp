#include "platform/app/ModuleSettings.h"

#include "platform/app/ModulePlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace app {
namespace {
QString env(const char* name, bool* present)
{
    *present = qEnvironmentVariableIsSet(name);
    return qEnvironmentVariable(name);
}

QString pick(const char* envName, const QSettings& ini, const char* key)
{
    bool present = false;
    QString v = env(envName, &present);
    if (present)
        return v;
    return ini.value(QStringLiteral("R08/") + QLatin1String(key)).toString();
}
}

ModuleSettings ModuleSettings::load()
{
    ModuleSettings s;
    bool present = false;
    s.iniPath = env("R08_SETTINGS", &present);
    if (!present || s.iniPath.isEmpty())
        s.iniPath = QDir(moduleDirectory()).filePath(QStringLiteral("r08.ini"));

    const QSettings ini(s.iniPath, QSettings::IniFormat);
    s.driverText = pick("R08_DRIVER", ini, "Driver").trimmed().toUpper();
    if (s.driverText.isEmpty() || s.driverText == QLatin1String("EMBEDDED"))
        s.driver = DriverSetting::Embedded;
    else if (s.driverText == QLatin1String("QOCI"))
        s.driver = DriverSetting::Oci;
    else if (s.driverText == QLatin1String("QODBC"))
        s.driver = DriverSetting::Odbc;
    else
        s.driverValid = false;
    s.odbcDriver = pick("R08_ODBC_DRIVER", ini, "OdbcDriver");
    s.senhaRole = pick("R08_SENHA_ROLE", ini, "SenhaRole");
    s.printer = pick("R08_PRINTER", ini, "Printer");
    return s;
}

} // namespace app
