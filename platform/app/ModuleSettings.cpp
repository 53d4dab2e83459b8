#include "platform/app/ModuleSettings.h"

#include "platform/app/ModulePlatform.h"
#include "platform/files/FileAccess.h"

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

    const QFileInfo file(s.iniPath);
    if (!file.exists())
        s.fileProblem = QStringLiteral("o arquivo não existe");
    else if (!file.isFile())
        s.fileProblem = QStringLiteral("não é um arquivo");
    else if (!file.isReadable())
        s.fileProblem = QStringLiteral("o arquivo não pode ser lido (permissão negada)");
    else if (ini.status() != QSettings::NoError)
        s.fileProblem = QStringLiteral("o arquivo não pode ser lido como INI");
    bool fromEnvironment = false;
    env("R08_SENHA_ROLE", &fromEnvironment);
    if (!fromEnvironment && !s.senhaRole.isEmpty()) {
        if (const QString w = files::writableByOthers(s.iniPath); !w.isEmpty())
            s.fileRefusal = QStringLiteral("outras contas podem alterar o arquivo (%1); deixe-o só para o dono (chmod 600)").arg(w);
        if (const QString r = files::readableByOthers(s.iniPath); !r.isEmpty())
            s.fileWarning = QStringLiteral("outras contas podem ler a senha do papel em %1 (%2); deixe-o só para o dono (chmod 600)").arg(s.iniPath, r);
    }
    return s;
}

} // namespace app
