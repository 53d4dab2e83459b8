#include "global/U_Global_Library.h"

#include "embedded/engine/EngineBackend.h"
#include "platform/app/Ansi.h"
#include "platform/app/Error.h"
#include "platform/app/FormatSettings.h"
#include "platform/app/ModuleSettings.h"
#include "platform/data/Connection.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Query.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

TGlobal_Library* Global_Library = nullptr;

TGlobal_Library& bibliotecaGlobal()
{
    if (!Global_Library)
        throw app::Error(QStringLiteral("O módulo R08 não está iniciado ou já foi finalizado (LibExit)."));
    return *Global_Library;
}

data::Connection& conexaoGlobal() { return *bibliotecaGlobal().DBXConnection; }

namespace {
const char* const kSetNls = "BEGIN KORVA.SET_NLS_PARAMETERS; END;";
const char* const kSetEmpresa = "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;";
const char* const kPapel = "KORVA_USER";

data::Driver driverFor(app::DriverSetting s)
{
    switch (s) {
    case app::DriverSetting::Oci: return data::Driver::Oracle;
    case app::DriverSetting::Odbc: return data::Driver::Odbc;
    case app::DriverSetting::Embedded: break;
    }
    return data::Driver::Embedded;
}

// Simple pictures for the image lists; no form of this module shows them.
QImage picture(QColor body, bool wheel)
{
    QImage img(48, 70, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(body);
    if (wheel)
        p.drawEllipse(QRectF(4, 15, 40, 40));
    else
        p.drawRoundedRect(QRectF(6, 4, 36, 62), 6, 6);
    return img;
}

QString withoutSecret(QString message, const QString& secret)
{
    if (!secret.isEmpty())
        message.replace(secret, QStringLiteral("***"), Qt::CaseInsensitive);
    return message;
}
}

TGlobal_Library::TGlobal_Library(QObject* owner)
    : QObject(owner)
    , Main_StyleRepository(TcxStyleRepository::standard())
    , SQLconectionThreads(std::make_unique<data::Connection>(QStringLiteral("OracleConnectionThreads")))
    , ImageListPneus{picture(QColor(0x40, 0x40, 0x40), true), picture(QColor(0xA0, 0xA0, 0xA0), true)}
    , ImageListVeiculos{picture(QColor(0x2E, 0x5E, 0xAA), false), picture(QColor(0xC0, 0x39, 0x2B), false)}
    , DBXConnection(std::make_unique<data::Connection>(QStringLiteral("OracleConnection")))
{
    setObjectName(QStringLiteral("Global_Library"));
    embedded::registerEngine();
    // Placeholders of the stored layout; the host replaces them before any connect.
    SQLconectionThreads->setParamList({QStringLiteral("DriverName=Oracle"), QStringLiteral("RowsetSize=20"),
                                       QStringLiteral("BlobSize=-1"), QStringLiteral("Oracle TransIsolation=ReadCommited"),
                                       QStringLiteral("OS Authentication=False"), QStringLiteral("Multiple Transaction=False"),
                                       QStringLiteral("Trim Char=False")});
    SQLconectionThreads->beforeConnect = [this](data::Connection& c) { SQLconectionThreadsBeforeConnect(c); };

    DBXConnection->beforeConnect = [](data::Connection& c) {
        // The driver is a module setting; read it on every connect so a changed INI counts.
        const app::ModuleSettings s = app::ModuleSettings::load();
        if (!s.driverValid)
            throw app::Error(QStringLiteral("Driver de banco de dados inválido em %1: \"%2\" (use EMBEDDED, QOCI ou QODBC).")
                                 .arg(s.iniPath, s.driverText));
        c.setDriver(driverFor(s.driver));
        if (s.driver == app::DriverSetting::Odbc && !s.odbcDriver.isEmpty())
            c.setParam(QStringLiteral("ODBC_DRIVER"), s.odbcDriver);
        // The embedded server checks the role's password while it checks the
        // user's (each check is made slow on purpose); the SET ROLE after
        // connecting still decides. Oracle's drivers are not handed it.
        if (s.driver == app::DriverSetting::Embedded && s.fileRefusal.isEmpty() && !s.senhaRole.isEmpty()) {
            c.setParam(QStringLiteral("Role_Name"), QString::fromLatin1(kPapel));
            c.setParam(QStringLiteral("Role_Password"), s.senhaRole);
        } else {
            c.removeParam(QStringLiteral("Role_Name"));
            c.removeParam(QStringLiteral("Role_Password"));
        }
    };
    DBXConnection->afterConnect = [this](data::Connection& c) { DBXConnectionAfterConnect(c); };
    FormCreate();
}

TGlobal_Library::~TGlobal_Library()
{
    DBXConnection->close();
    SQLconectionThreads->close();
}

void TGlobal_Library::FormCreate()
{
    SQLconectionThreads->close();
}

QString TGlobal_Library::setRoleStatement(const QString& senhaRole, const QString& iniPath, const QString& whyMissing)
{
    // Oracle cannot bind a password here: it is written into the text, so only
    // characters that cannot change the statement are accepted, as a quoted identifier.
    if (senhaRole.isEmpty())
        throw app::Error(QStringLiteral("A senha do papel do banco de dados (SenhaRole) não está configurada em %1%2.")
                             .arg(iniPath, whyMissing.isEmpty() ? QString() : QStringLiteral(": ") + whyMissing));
    for (QChar ch : senhaRole) {
        const char16_t u = ch.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || u == '_' || u == '$' || u == '#';
        if (!ok)
            throw app::Error(QStringLiteral("A senha do papel do banco de dados (SenhaRole) em %1 contém caracteres não permitidos: use apenas letras, dígitos, _ $ #.").arg(iniPath));
    }
    return QStringLiteral("SET ROLE %1 IDENTIFIED BY \"%2\"").arg(QLatin1String(kPapel), senhaRole);
}

void TGlobal_Library::DBXConnectionAfterConnect(data::Connection& connection)
{
    try {
        prepararSessao(connection);
    } catch (...) {
        // A session without its role, language settings or company would
        // fail later in confusing ways: refuse the connect as a whole.
        connection.close();
        throw;
    }
}

void TGlobal_Library::prepararSessao(data::Connection& connection)
{
    const app::ModuleSettings settings = app::ModuleSettings::load();
    const QString senha = settings.senhaRole;
    // A role password others may change is not used; one they may read is said.
    if (!settings.fileRefusal.isEmpty())
        throw app::Error(QStringLiteral("A senha do papel do banco de dados (SenhaRole) em %1 não é usada: %2.")
                             .arg(settings.iniPath, settings.fileRefusal));
    if (!settings.fileWarning.isEmpty())
        qWarning("R08: %s", qPrintable(settings.fileWarning));
    data::Query q(&connection);
    try {
        q.setSql(setRoleStatement(senha, settings.iniPath, settings.fileProblem));
        q.execSql();
    } catch (const data::DatabaseError& e) {
        throw data::DatabaseError(withoutSecret(e.message(), senha));
    }
    q.setSql(QString::fromLatin1(kSetNls));
    q.execSql();
    const double empresa = app::strToFloatDef(connection.param(QStringLiteral("DEFAULT COMPANY")), 0);
    q.setSql(QString::fromLatin1(kSetEmpresa));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect(data::Connection& connection)
{
    connection.setParamList(DBXConnection->paramList());
    connection.setDriver(DBXConnection->driver());
    connection.setParam(QStringLiteral("EnableBCD"), QStringLiteral("False"));
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    data::Query q(DBXConnection.get());
    q.setSql(QString::fromLatin1(kSetEmpresa));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSql();
}

QString TGlobal_Library::logFolder()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QDir(exe.canonicalFilePath().isEmpty() ? QDir::currentPath() : exe.canonicalPath())
               .filePath(QStringLiteral("LogPDV")) + QLatin1Char('/');
}

void TGlobal_Library::SaveLog(const QString& msg, const QString& Nome)
{
    const QString folder = logFolder();
    if (!QDir().mkpath(folder))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString day = now.toString(QStringLiteral("yyMMdd"));
    const QString path = folder + (Nome.isEmpty() ? QStringLiteral("Notificacoes_") : Nome) + day + QStringLiteral(".txt");

    QString line;
    if (msg.contains(QLatin1String("INICIO")))
        line = msg + QStringLiteral("\r\n");
    else if (msg.contains(QLatin1String("FIM")))
        line = msg + QStringLiteral("\r\n\r\n");
    else {
        const app::FormatSettings& fs = app::formatSettings();
        const QString stamp = now.toString(QStringLiteral("dd'%1'MM'%1'yyyy hh'%2'mm'%2'ss")
                                               .arg(fs.dateSeparator).arg(fs.timeSeparator));
        line = stamp + QStringLiteral(" - ") + msg + QStringLiteral("\r\n");
    }

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw app::Error(QStringLiteral("Erro de E/S ao abrir %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = app::toAnsi(line);
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw app::Error(QStringLiteral("Erro de E/S ao gravar %1: %2").arg(path, f.errorString()));
    f.close();
}
