// Figures of the data layer on the embedded engine: what the Oracle rewrite
// costs per statement (first time and from the cache) next to the
// statement's own run time, and the IN-list traffic through KORVA.CLAUSULA_IN.
#include "Connection.h"
#include "DemoGenerator.h"
#include "Query.h"
#include "EngineBackend.h"
#include "StatementCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace data;

namespace {

double usSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1000.0; }

struct Case {
    const char* name;
    QString sql;
    std::function<void(Query&)> bind;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("server"));
    embedded::demo::DemoOptions o;
    o.outDir = dir;
    o.headsPerDay = 2000;
    o.days = 1;
    o.lastDay = QDate(2026, 3, 5);
    o.rolePassword = QStringLiteral("BENCHROLEPASSWORD0123456789AB");
    embedded::demo::generate(o);

    embedded::registerEngine();
    Connection c(QStringLiteral("OracleConnection"));
    c.setParam(QStringLiteral("Database"), dir);
    c.setParam(QStringLiteral("User_Name"), o.userName);
    c.setParam(QStringLiteral("Password"), o.userPassword);
    c.open();

    const QDateTime day(o.lastDay, QTime(0, 0));
    const std::vector<Case> cases = {
        {"scratch insert (InsereClausulaIn)",
         QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
         [](Query& q) { q.paramByName(QStringLiteral("CHAVE")).setAsInteger(99); q.paramByName(QStringLiteral("DADOS")).setAsInteger(1); }},
        {"company block (SET_EMPRESA)",
         QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
         [](Query& q) { q.paramByName(QStringLiteral("empresa")).setAsFloat(1); }},
        {"production lines (Q_LinhaProducao)",
         QStringLiteral("select * from (select /*PRG#8425*/ l.id_linha_producao, l.codigo_empresa, l.descricao descricao,\n"
                        " decode(l.codigo_empresa, KORVA.PKG_KORVA.Get_Empresa, 1, 2) campo_ordem\n"
                        " from korva_pcp.linha_producao l join korva_fis.empresa e on l.codigo_empresa = e.codigo_empresa\n"
                        " where l.Ativa=1 and KORVA.PERMISSAO_EMPRESA( e.codigo_empresa) = 1 and l.tipo_processo = 'M')\n"
                        "order by campo_ordem, descricao"),
         {}},
        {"lot search (dialog statement)",
         QStringLiteral("SELECT T.*  FROM (\nselect 0 SEL, l.sequencia \"Sequência\", '( '||l.sequencia||' )'||"
                        "korva_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)||' - '||"
                        "korva_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) \"Propriedade Rural\"\n"
                        " from korva_pec.lote_abate l join korva_pec.ordem_compra_gado o on l.id_ordem_compra_gado = o.id_ordem_compra_gado\n"
                        " where o.codigo_empresa = 1 and l.data = TO_DATE('05/03/2026')\n"
                        " and not exists (select 1 from korva.clausula_in c where c.chave = 4 and c.numero = l.sequencia)\n"
                        " order by l.sequencia\n) T \n/* Clausula WHERE */\nWHERE Upper(\"Propriedade Rural\") LIKE :valor\n/* Clausula ORDER BY */\n"),
         [](Query& q) { q.paramByName(QStringLiteral("valor")).setAsString(QStringLiteral("%A%")); }},
        {"sides of the day with status and anomalies",
         QStringLiteral("SELECT /*PRG# 8425*/ T.*, count(1) over() TOTAL_CAMARA FROM (\n"
                        "SELECT DECODE(NVL(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0),1, 'A', 'AB') BANDA, R.SEQUENCIA_ABATE, L.SEQUENCIA SEQ_LOTE,\n"
                        " SUBSTR(KORVA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE,'A'),1,100) STATUS,\n"
                        " SUBSTR(KORVA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, 'A'),0,40) ANOMALIAS\n"
                        " FROM KORVA_PEC.REGISTRO_ABATE R\n"
                        " JOIN KORVA_PEC.LOTE_ABATE L ON R.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
                        " JOIN KORVA_PEC.ORDEM_COMPRA_GADO OC ON L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO\n"
                        " LEFT JOIN KORVA_PEC.PARAMETROS PR ON PR.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
                        " WHERE R.DATA_ABATE = :DATA_ABATE AND OC.CODIGO_EMPRESA = 1) T\n"
                        "ORDER BY T.SEQ_LOTE, T.SEQUENCIA_ABATE, T.BANDA"),
         [day](Query& q) { q.paramByName(QStringLiteral("DATA_ABATE")).setAsDateTime(day); }},
    };

    std::printf("Rewrite of the embedded engine per statement (microseconds):\n");
    std::printf("  %-44s %10s %10s %12s %8s\n", "statement", "first", "cached", "run", "rows");
    for (const Case& k : cases) {
        const int reps = 200;
        QElapsedTimer t;
        double first = 0;
        for (int i = 0; i < reps; ++i) {
            embedded::engine::clearStatementCache();
            t.start();
            embedded::engine::embeddedStatement(k.sql);
            first += usSince(t);
        }
        t.start();
        for (int i = 0; i < reps * 10; ++i) embedded::engine::embeddedStatement(k.sql);
        const double cached = usSince(t) / (reps * 10);
        const bool isSelect = k.sql.trimmed().startsWith(u's', Qt::CaseInsensitive);
        const int runs = isSelect ? 5 : 200;
        size_t rows = 0;
        t.start();
        for (int i = 0; i < runs; ++i) {
            Query q(&c);
            q.setSql(k.sql);
            if (k.bind) k.bind(q);
            if (isSelect) { q.open(); rows = q.rows().size(); }
            else q.execSql();
        }
        const double run = usSince(t) / runs;
        std::printf("  %-44s %10.1f %10.2f %12.1f %8zu\n", k.name, first / reps, cached, run, rows);
    }

    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        // A temporary query per value, as the IN-list routine does.
        Query q(&c);
        q.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"));
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(1);
        q.paramByName(QStringLiteral("DADOS")).setAsInteger(i);
        q.execSql();
    }
    const double insertUs = usSince(t);
    t.start();
    Query del(&c);
    del.setSql(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    del.paramByName(QStringLiteral("Chave")).setAsInteger(1);
    del.execSql();
    const double deleteUs = usSince(t);
    std::printf("\nKORVA.CLAUSULA_IN through Query, %d values under one key:\n", n);
    std::printf("  insert: %.0f ms total, %.1f us per value\n", insertUs / 1000, insertUs / n);
    std::printf("  delete: %.1f ms total, %.3f us per value (%d rows)\n", deleteUs / 1000, deleteUs / n, del.rowsAffected());
    return 0;
}
