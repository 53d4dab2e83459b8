#pragma once
// A server folder with one user and a few destinations, and a connection to it.

#include "embedded/ServerFiles.h"
#include "embedded/SqliteUtil.h"
#include "embedded/engine/EngineBackend.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "tests/support/ServerFixture.h"

#include <memory>

struct SearchFixture : ServerFixture {
    std::unique_ptr<data::Connection> connection;

    SearchFixture() : ServerFixture({{QStringLiteral("TESTE"), QStringLiteral("teste"), {1}}}, QStringLiteral("papel"))
    {
        embedded::registerEngine();
        connection = std::make_unique<data::Connection>(QStringLiteral("search-fixture"));
        connection->setParam(QStringLiteral("Database"), server);
        connection->setParam(QStringLiteral("User_Name"), QStringLiteral("TESTE"));
        connection->setParam(QStringLiteral("Password"), QStringLiteral("teste"));
        connection->open();
        // id, code, description, priority, active
        destino(1, "EU", "UNIÃO EUROPÉIA", 1, 1);
        destino(2, "CHN", "CHINA", 2, 1);
        destino(3, "RUS", "RÚSSIA", 3, 0);
        destino(4, "DAV", "FRIGORÍFICO D'AVILA", 4, 1);
    }

    // Written by the server's administrator: a user's session writes no plant table.
    void destino(int id, const QString& sigla, const QString& descricao, int prioridade, int ativo)
    {
        const auto files = embedded::openServerFiles(server);
        embedded::sql::Stmt(files->handle(), "INSERT INTO KORVA_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, "
                                             "TIPO_DESTINO, PRIORIDADE, ATIVO) VALUES (?1, ?2, ?3, 'P', ?4, ?5)")
            .bind(1, id).bind(2, sigla).bind(3, descricao).bind(4, prioridade).bind(5, ativo).run();
    }

    // The destination statement the report form hands the dialog.
    static QString destinos(const QString& extraCondition = {})
    {
        return QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.ativo "
                              "from korva_pec.destino_abate d where d.tipo_destino = 'P' ")
            + extraCondition + QStringLiteral(" order by prioridade");
    }
};
