/*
 * Builds a throw-away embedded server in a temporary folder, writes an INI file that selects the
 * embedded driver and holds the role password, and points R08_SETTINGS at that INI. The
 * constructor does all this, so the fixture has to exist before the module first logs on; text()
 * then supplies matching log-on lines. The folder goes with the object, but the environment
 * changes stay in the process.
 */
#pragma once
// A small embedded server for the module's tests: two users, two companies,
// the role, and the module settings pointing at it.

#include "embedded/ServerContract.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

struct ServerFixture {
    static constexpr const char* kRolePassword = "ROLEPW_123";
    QTemporaryDir dir;
    QString server;
    QString ini;

    ServerFixture()
    {
        server = dir.filePath(QStringLiteral("server"));
        embedded::createServer(server,
                               {{QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), {1, 2}},
                                {QStringLiteral("OUTRO"), QStringLiteral("Outra2"), {1}}},
                               QString::fromLatin1(kRolePassword));
        ini = dir.filePath(QStringLiteral("r08.ini"));
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("R08/Driver"), QStringLiteral("EMBEDDED"));
        s.setValue(QStringLiteral("R08/SenhaRole"), QString::fromLatin1(kRolePassword));
        s.sync();
        qputenv("R08_SETTINGS", ini.toLocal8Bit());
        // Environment values win over the INI, so inherited ones would displace those just
        // written.
        qunsetenv("R08_SENHA_ROLE");
        qunsetenv("R08_DRIVER");
    }

    // The parameter text a host hands to DBSyncXE.
    QByteArray text(const QString& user = QStringLiteral("OPERADOR"), const QString& password = QStringLiteral("Segredo1"),
                     const QString& company = QString()) const
    {
        QByteArray t = "SERVER NAME=" + server.toLocal8Bit() + "\r\nUSER NAME=" + user.toLatin1()
            + "\r\nPASSWORD=" + password.toLatin1() + "\r\n";
        // Null omits the line; an empty string still writes "DEFAULT COMPANY=" with no value.
        if (!company.isNull())
            t += "DEFAULT COMPANY=" + company.toLatin1() + "\r\n";
        return t;
    }
};
