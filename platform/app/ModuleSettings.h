#pragma once
// Settings of the module: r08.ini beside the module file, group [R08].
// Each key can be overridden by an environment variable (tests, scripts):
//   R08_SETTINGS    path of the INI file
//   R08_DRIVER      Driver = EMBEDDED | QOCI | QODBC
//   R08_ODBC_DRIVER OdbcDriver (unixODBC driver name)
//   R08_SENHA_ROLE  SenhaRole, the database role's password
//   R08_PRINTER     Printer
// SenhaRole is never compiled in; nothing here logs or shows it.

#include <QString>

namespace app {

enum class DriverSetting { Embedded, Oci, Odbc };

class ModuleSettings {
public:
    // Reads the INI and the environment now.
    static ModuleSettings load();

    QString iniPath;           // the file read (may not exist)
    DriverSetting driver = DriverSetting::Embedded;
    QString driverText;        // as written, upper case; empty means EMBEDDED
    bool driverValid = true;   // false when the value names no known driver
    QString odbcDriver;
    QString senhaRole;
    QString printer;

    // Why the file gave nothing ("o arquivo não existe", "... não pode ser lido"), or empty.
    QString fileProblem;
    // When the file holds SenhaRole: why it must not be used (other accounts
    // can write it, and so change what the module sends), or empty.
    QString fileRefusal;
    // When the file holds SenhaRole: why it should be closed (other accounts can read it), or empty.
    QString fileWarning;
};

} // namespace app
