#pragma once
// Global_Library: the module's container of non-visual objects. DBXConnection
// is the connection every query of the module runs on; each connect prepares
// the session (role, language settings, company).

#include "global/StyleRepository.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <memory>

namespace data { class Connection; }

class TGlobal_Library : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_Library(QObject* owner = nullptr);
    ~TGlobal_Library() override;

    // The next four are part of the container other modules of the ERP share;
    // nothing in this module reads them, and they stay so the container keeps its shape.
    TcxStyleRepository Main_StyleRepository;
    std::unique_ptr<data::Connection> SQLconectionThreads;   // second session, for background work
    QList<QImage> ImageListPneus;       // two pictures, 48 x 70
    QList<QImage> ImageListVeiculos;    // two pictures, 48 x 70
    std::unique_ptr<data::Connection> DBXConnection;

    void FormCreate();
    void DBXConnectionAfterConnect(data::Connection& connection);
    void SQLconectionThreadsBeforeConnect(data::Connection& connection);
    void SetEmpresa(double codigo_empresa);
    // Appends one entry to the daily log in LogPDV/ beside the host executable.
    void SaveLog(const QString& msg, const QString& Nome);

    // The SET ROLE statement for a role password. Throws app::Error when the
    // password is empty or has characters other than letters, digits, _ $ #.
    // whyMissing: why the settings file gave no password, told with the refusal.
    static QString setRoleStatement(const QString& senhaRole, const QString& iniPath = QStringLiteral("r08.ini"),
                                    const QString& whyMissing = {});
    // Folder of the log files ("<host executable folder>/LogPDV/").
    static QString logFolder();

private:
    void prepararSessao(data::Connection& connection);
};

extern TGlobal_Library* Global_Library;

// Global_Library.DBXConnection; throws app::Error when the module was already
// released by LibExit (or never started), instead of touching freed memory.
data::Connection& conexaoGlobal();
// Global_Library itself, with the same check.
TGlobal_Library& bibliotecaGlobal();
