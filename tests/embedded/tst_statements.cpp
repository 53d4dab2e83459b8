// The server as the module meets it: session preparation and the report's kinds of
// statements, through the data layer, on a small demo plant.
#include "Connection.h"
#include "DatabaseError.h"
#include "DemoGenerator.h"
#include "Query.h"
#include "ServerContract.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace data;

namespace {

const QDate kDay(2026, 3, 5);
const QString kRole = QStringLiteral("ROLEPASSWORDFORTHETESTS123456");

// One side of a carcass as the carcass list reads it; SIDE is the side code expression.
QString sideBranch(const QString& side, const QString& address, const QString& tipification,
                   const QString& procCamara, const QString& procFinal, const QString& condition)
{
    return QStringLiteral(
        "SELECT %1 BANDA, R.SEQUENCIA_ABATE, L.SEQUENCIA SEQ_LOTE, NVL(D.NUMERO_DIA,R.NUMERO_BRINCO) NUMERO_DIA, DA.SIGLA CLASSIFICACAO,\n"
        "       SUBSTR(DECODE(T.GRAXARIA,1,T.MOTIVO_DESCLASSIFICACAO,KORVA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE,%1)),1,100) STATUS,\n"
        "       SUBSTR(KORVA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, %1),0,40) ANOMALIAS,\n"
        "       T.GRAXARIA,\n"
        "       CASE WHEN EXISTS (SELECT 1 FROM korva_pec.historico_anomalia hh LEFT JOIN korva_pec.v_descricao_ponto_controle vp ON hh.ponto_controle = vp.PONTO_CONTROLE\n"
        "                          WHERE nvl(vp.ORDEM,0) < 7 AND hh.id_registro_abate = r.id_registro_abate\n"
        "                            AND hh.resultado_classificacao in ('NR','NE') AND hh.banda = %1) THEN 1 ELSE 0 END DESCLASSIFICADO\n"
        "  FROM KORVA_PEC.REGISTRO_ABATE R\n"
        "  JOIN KORVA_PEC.LOTE_ABATE L ON R.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
        "  JOIN KORVA_PEC.ORDEM_COMPRA_GADO OC ON L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO\n"
        "  JOIN KORVA_PCP.LINHA_PRODUCAO LP ON OC.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO\n"
        "  LEFT JOIN KORVA_PEC.PARAMETROS PR ON PR.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
        "  JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = %2\n"
        "  JOIN KORVA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = NVL(%4, NVL(%5, L.ID_DESTINO_ABATE))\n"
        "  JOIN KORVA_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = %3\n"
        "  LEFT JOIN KORVA_PEC.DIA D ON D.ID_DIA = R.ID_DIA\n"
        " WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO AND R.DATA_ABATE = :DATA_ABATE\n"
        "   AND E.ID_CAMARA = :ID_CAMARA AND R.CODIGO_EMPRESA = LP.CODIGO_EMPRESA %6\n")
        .arg(side, address, tipification, procCamara, procFinal, condition);
}

QString carcassListSql()
{
    const QString first = QStringLiteral("DECODE(NVL(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0),1, 'A', 'AB')");
    return QStringLiteral("SELECT T.*, count(1) over() TOTAL_CAMARA FROM (\n")
        + sideBranch(first, QStringLiteral("R.ID_ENDERECO_ALMOXARIFADO"), QStringLiteral("R.ID_TIPIFICACAO"),
                     QStringLiteral("R.PROCEDENCIA_CAMARA"), QStringLiteral("R.PROCEDENCIA_CLASSFINAL"), QString())
        + QStringLiteral("UNION ALL\n")
        + sideBranch(QStringLiteral("'B'"), QStringLiteral("NVL(R.ID_ENDERECO_ALMOXARIFADO_B, R.ID_ENDERECO_ALMOXARIFADO)"),
                     QStringLiteral("R.ID_TIPIFICACAO_B"), QStringLiteral("R.PROCEDENCIA_CAMARA_B"), QStringLiteral("R.PROCEDENCIA_CLASSFINAL_B"),
                     QStringLiteral("AND NVL(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0) = 1"))
        + QStringLiteral(") T ORDER BY T.SEQ_LOTE, T.SEQUENCIA_ABATE, T.BANDA");
}

} // namespace

class TestStatements : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString server;
    std::unique_ptr<Connection> conn;

    int col(const Query& q, const char* name)
    {
        for (size_t i = 0; i < q.fieldDefs().size(); ++i)
            if (q.fieldDefs()[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    QVariant scalar(const QString& sql)
    {
        Query q(conn.get());
        q.setSql(sql);
        q.open();
        return q.rows().empty() ? QVariant() : q.rows()[0][0];
    }

    // What the module's after-connect step does.
    void prepareSession()
    {
        conn->open();
        Query q(conn.get());
        q.setSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + kRole);
        q.execSql();
        q.setSql(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        q.execSql();
        q.setSql(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
        q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(2);
        q.execSql();
        QVERIFY(conn->serverSession()->roleEnabled);
        QVERIFY(conn->serverSession()->nlsApplied);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        server = tmp.filePath(QStringLiteral("server"));
        embedded::demo::DemoOptions o;
        o.outDir = server;
        o.seed = 3;
        o.headsPerDay = 400;
        o.days = 2;
        o.lastDay = kDay;
        o.rolePassword = kRole;
        embedded::demo::generate(o);

        conn = std::make_unique<Connection>(QStringLiteral("statements"));
        conn->setDriver(Driver::Embedded);
        conn->setParam(QStringLiteral("Database"), server);
        conn->setParam(QStringLiteral("User_Name"), QStringLiteral("DEMO"));
        conn->setParam(QStringLiteral("Password"), QStringLiteral("demo"));
        prepareSession();
    }

    void cleanupTestCase() { conn.reset(); }

    void productionLines()
    {
        Query q(conn.get());
        q.setSql(QStringLiteral(
            "select * from (select /*PRG#8425*/ l.id_linha_producao, l.codigo_empresa, l.descricao descricao,\n"
            "  decode(l.codigo_empresa, KORVA.PKG_KORVA.Get_Empresa, 1, 2) campo_ordem\n"
            "  from korva_pcp.linha_producao l join korva_fis.empresa e on l.codigo_empresa = e.codigo_empresa\n"
            " where l.Ativa=1 and KORVA.PERMISSAO_EMPRESA( e.codigo_empresa) = 1 and l.tipo_processo = 'M')\n"
            " order by campo_ordem, descricao"));
        q.open();
        QCOMPARE(int(q.rows().size()), 2);
        QCOMPARE(q.rows()[0][col(q, "ID_LINHA_PRODUCAO")].toInt(), 3);   // the session's company first
        QCOMPARE(q.rows()[1][col(q, "ID_LINHA_PRODUCAO")].toInt(), 1);
    }

    void emissionDateSwitch_data()
    {
        QTest::addColumn<double>("company");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("printed") << 1.0 << QVariant(1);
        QTest::newRow("not printed") << 2.0 << QVariant(0);
        QTest::newRow("no parameters") << 3.0 << QVariant();
    }
    void emissionDateSwitch()
    {
        QFETCH(double, company);
        QFETCH(QVariant, expected);
        Query q(conn.get());
        q.setSql(QStringLiteral("select data_emissao_relatorio\n  from korva_pec.parametros\n  where codigo_empresa = :codigo_empresa"));
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company);
        q.open();
        if (expected.isNull())
            QVERIFY(q.rows().empty());
        else
            QCOMPARE(q.rows()[0][0].toInt(), expected.toInt());
    }

    void lotSearch()
    {
        Query q(conn.get());
        q.setSql(QStringLiteral(
            "select 0 SEL, l.sequencia \"Sequência\",\n"
            " '( '||l.sequencia||' )'||korva_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)||' - '||korva_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) \"Propriedade Rural\"\n"
            " from korva_pec.lote_abate l, korva_pec.ordem_compra_gado o\n"
            " where l.id_ordem_compra_gado = o.id_ordem_compra_gado and o.codigo_empresa = 1\n"
            " and l.data =  TO_DATE('05/03/2026', 'DD/MM/YYYY')\n"
            " and not exists (select 1 from korva.clausula_in c where c.chave = 4 and c.numero = l.sequencia)\n"
            " order by l.sequencia"));
        q.open();
        QVERIFY(q.rows().size() >= 400 / 60);
        const QString first = q.rows()[0][2].toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\( 1 \\)\\S.* - Fazenda \\S")).match(first).hasMatch(), qPrintable(first));
    }

    void chamberSearch()
    {
        Query q(conn.get());
        q.setSql(QStringLiteral(
            "SELECT 0 SEL, C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.ATIVO FROM KORVA_MAT.CAMARA C\n"
            " WHERE C.TIPO_CAMARA = 'C'\n"
            "   AND C.CODIGO_CAMARA NOT IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)\n"
            "   AND EXISTS (SELECT 1 FROM KORVA_MAT.ENDERECO_ALMOXARIFADO E, KORVA_MAT.ALMOXARIFADO A\n"
            "                WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = 1 AND E.ID_CAMARA = C.ID_CAMARA)\n"
            "   AND EXISTS (SELECT 1 FROM KORVA_PEC.HISTORICO_ABERTURA_CAMARA H\n"
            "                WHERE H.ID_CAMARA   =  C.ID_CAMARA AND H.DATA_ABATE  =  TO_DATE('05/03/2026', 'DD/MM/YYYY'))\n"
            " ORDER BY C.CODIGO_CAMARA ASC"));
        q.open();
        QVERIFY(!q.rows().empty());
        for (const auto& row : q.rows())
            QVERIFY(row[1].toInt() > 100 && row[1].toInt() < 200);
    }

    void carcassList_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("sides");
        QTest::newRow("band mode") << 1 << QStringList{"A", "B"};
        QTest::newRow("whole carcasses") << 3 << QStringList{"AB"};
    }
    void carcassList()
    {
        QFETCH(int, line);
        QFETCH(QStringList, sides);
        // The chamber holding the line's first carcass of the day.
        const int chamber = scalar(QStringLiteral(
            "SELECT E.ID_CAMARA FROM KORVA_PEC.REGISTRO_ABATE R JOIN KORVA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
            "  JOIN KORVA_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
            "  JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO\n"
            " WHERE OC.ID_LINHA_PRODUCAO = %1 AND R.DATA_ABATE = TO_DATE('05/03/2026', 'DD/MM/YYYY') AND R.SEQUENCIA_ABATE = 1").arg(line)).toInt();
        QVERIFY(chamber > 0);

        Query q(conn.get());
        q.setSql(carcassListSql());
        q.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(line);
        q.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(kDay);
        q.paramByName(QStringLiteral("ID_CAMARA")).setAsFloat(chamber);
        q.open();
        QVERIFY(q.rows().size() > 20);
        const int banda = col(q, "BANDA"), status = col(q, "STATUS"), anomalias = col(q, "ANOMALIAS");
        const int graxaria = col(q, "GRAXARIA"), total = col(q, "TOTAL_CAMARA"), numero = col(q, "NUMERO_DIA");
        QVERIFY(banda >= 0 && status >= 0 && anomalias >= 0 && graxaria >= 0 && total >= 0 && numero >= 0);
        QSet<QString> seenSides;
        int withStatus = 0, withAnomalies = 0;
        const QRegularExpression codes(QStringLiteral("^\\d+(,\\d+)*$"));
        const QRegularExpression markets(QStringLiteral("^[A-Z]{2}(, [A-Z]{2})*$"));
        for (const auto& row : q.rows()) {
            seenSides.insert(row[banda].toString());
            QCOMPARE(row[total].toInt(), int(q.rows().size()));
            if (!row[status].isNull()) {
                ++withStatus;
                if (row[graxaria].toInt() == 1)
                    QVERIFY(row[status].toString().startsWith(QLatin1String("GRAXARIA")));
                else
                    QVERIFY2(markets.match(row[status].toString()).hasMatch(), qPrintable(row[status].toString()));
            }
            if (!row[anomalias].isNull()) {
                ++withAnomalies;
                QVERIFY2(codes.match(row[anomalias].toString()).hasMatch(), qPrintable(row[anomalias].toString()));
            }
        }
        QCOMPARE(QSet<QString>(sides.begin(), sides.end()), seenSides);
        QVERIFY(withStatus > int(q.rows().size()) / 2);
        QVERIFY(withAnomalies > 0);
    }

    void chamberHeader()
    {
        Query q(conn.get());
        q.setSql(QStringLiteral(
            "SELECT DECODE(H.MATURACAO,1,'MATURAÇÃO','SEM MATURAÇÃO') DESC_MATURACAO, H.DATA_FECHAMENTO_CAMARA, C.NUMERO_CAMARA||' - '||C.DESCRICAO CAMARA,\n"
            "  'Serviço de Inspeção Federal - '|| CASE WHEN (NOT (LP.SIF IS NULL)) AND (NOT (LP.LOCAL_PRODUCAO IS NULL)) THEN\n"
            "  LP.SIF||' - '||LP.LOCAL_PRODUCAO\n"
            "  ELSE (EMP.SIF||' - '|| NVL(LP.LOCAL_PRODUCAO,(EMP.CIDADE || '-' || EMP.UF))) END SIF\n"
            "  FROM KORVA_MAT.CAMARA C\n"
            "  JOIN KORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO\n"
            "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = LP.CODIGO_EMPRESA\n"
            "  LEFT JOIN (SELECT HH.DATA_FECHAMENTO_CAMARA, HH.MATURACAO, HH.ID_CAMARA FROM KORVA_PEC.HISTORICO_ABERTURA_CAMARA HH\n"
            "              WHERE HH.DATA_ABATE = :DATA_ABATE) H ON C.ID_CAMARA = H.ID_CAMARA\n"
            " WHERE C.CODIGO_CAMARA = 101"));
        q.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(1);
        q.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(kDay);
        q.open();
        QVERIFY(!q.rows().empty());
        QCOMPARE(q.rows()[0][col(q, "SIF")].toString(), QStringLiteral("Serviço de Inspeção Federal - 4521 - Barra do Garças-MT"));
        QCOMPARE(q.rows()[0][col(q, "CAMARA")].toString(), QStringLiteral("1 - CÂMARA DE RESFRIAMENTO 01"));
    }

    // Closing lets go of the server's files, although the routines keep statements prepared.
    void closeReleasesTheFiles()
    {
        auto openFiles = [this] {
            int n = 0;
            const QDir fds(QStringLiteral("/proc/self/fd"));
            for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (QFile::symLinkTarget(fds.filePath(fd)).startsWith(QDir(server).canonicalPath()))
                    ++n;
            return n;
        };
        QVERIFY(!scalar(QStringLiteral("SELECT KORVA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(1) FROM DUAL")).isNull());
        QVERIFY(openFiles() > 0);
        conn->close();
        QCOMPARE(openFiles(), 0);
        prepareSession();
        QVERIFY(!scalar(QStringLiteral("SELECT KORVA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(1) FROM DUAL")).isNull());
    }

    void logo()
    {
        Query q(conn.get());
        q.setSql(QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"));
        q.open();
        QCOMPARE(int(q.rows().size()), 1);
        QCOMPARE(q.rows()[0][0].toByteArray().left(2), QByteArray("BM"));   // company 2: stored without the header
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
