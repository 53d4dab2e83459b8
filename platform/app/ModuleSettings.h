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
};

} // namespace app
