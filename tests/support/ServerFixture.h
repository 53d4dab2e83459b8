#pragma once
// A small embedded server in a temporary folder, for tests: its users, the
// role password, and module settings pointing at it (R08_SETTINGS).

#include "embedded/ServerContract.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

struct ServerFixture {
    static constexpr const char* kRolePassword = "ROLEPW_123";
    QTemporaryDir dir;
    QString server;
    QString ini;

    // By default an operator of companies 1 and 2 and another user of company 1.
    explicit ServerFixture(const QList<embedded::UserSpec>& users = {{QStringLiteral("OPERADOR"), QStringLiteral("Segredo1"), {1, 2}},
                                                                     {QStringLiteral("OUTRO"), QStringLiteral("Outra2"), {1}}},
                           const QString& rolePassword = QString::fromLatin1(kRolePassword))
    {
        server = dir.filePath(QStringLiteral("server"));
        embedded::createServer(server, users, rolePassword);
        ini = dir.filePath(QStringLiteral("r08.ini"));
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("R08/Driver"), QStringLiteral("EMBEDDED"));
        s.setValue(QStringLiteral("R08/SenhaRole"), rolePassword);
        s.sync();
        // As make-demo-db writes it: the role password is the owner's alone.
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("R08_SETTINGS", ini.toLocal8Bit());
        qunsetenv("R08_SENHA_ROLE");
        qunsetenv("R08_DRIVER");
    }

    // The parameter text a host hands to DBSyncXE.
    QByteArray text(const QString& user = QStringLiteral("OPERADOR"), const QString& password = QStringLiteral("Segredo1"),
                     const QString& company = QString()) const
    {
        QByteArray t = "SERVER NAME=" + server.toLocal8Bit() + "\r\nUSER NAME=" + user.toLatin1()
            + "\r\nPASSWORD=" + password.toLatin1() + "\r\n";
        if (!company.isNull())
            t += "DEFAULT COMPANY=" + company.toLatin1() + "\r\n";
        return t;
    }
};
