// The report's kinds of statement, written once as Oracle SQL (outer joins
// as ANSI joins), run on the embedded engine over a small demo plant.
#include "ClientDataSet.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "DemoGenerator.h"
#include "Query.h"

#include <QTemporaryDir>
#include <QTest>

using namespace data;

namespace {

const QString kSideFrom = QStringLiteral(
    " FROM KORVA_PEC.REGISTRO_ABATE R\n"
    " JOIN KORVA_PEC.LOTE_ABATE L ON R.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
    " JOIN KORVA_PEC.ORDEM_COMPRA_GADO OC ON L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO\n"
    " JOIN KORVA_PCP.LINHA_PRODUCAO LP ON OC.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO\n"
    " LEFT JOIN KORVA_PEC.PARAMETROS PR ON PR.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n");

const QString kFilters = QStringLiteral(
    " AND (:filtrarProcedencia = 0 OR DA.SIGLA IN (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 3))\n"
    " AND (:FILTRARLOTE = 0 OR L.SEQUENCIA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 4))\n");

const QString kChamberList = QStringLiteral(
    " AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C'\n"
    " AND C.CODIGO_CAMARA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1 UNION ALL "
    "SELECT C2.CODIGO_CAMARA FROM KORVA_MAT.CAMARA C2 WHERE NOT EXISTS(SELECT 1 FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1))\n");

QString relatorioBranch(const QString& address, const QString& destination)
{
    return QStringLiteral(
               "SELECT 'Serviço de Inspeção Federal - '|| CASE WHEN (NOT (LP.SIF IS NULL)) AND (NOT (LP.LOCAL_PRODUCAO IS NULL)) THEN\n"
               "LP.SIF||' - '||LP.LOCAL_PRODUCAO\n"
               "ELSE (EMP.SIF||' - '|| NVL(LP.LOCAL_PRODUCAO,(EMP.CIDADE || '-' || EMP.UF))) END SIF,\n"
               " TO_CHAR(LP.ID_LINHA_PRODUCAO) || ' - ' || LP.DESCRICAO DESCRICAO_LINHA, L.DATA DATA_ABATE, LP.ID_LINHA_PRODUCAO,\n"
               " H.DATA_FECHAMENTO_CAMARA, NVL(H.DATA_FECHAMENTO_CAMARA,SYSDATE) DATA, C.ID_CAMARA, C.NUMERO_CAMARA,\n"
               " C.NUMERO_CAMARA||' - '||C.DESCRICAO CAMARA, DECODE(H.MATURACAO,1,'MATURAÇÃO','SEM MATURAÇÃO') DESC_MATURACAO,\n"
               " TRIM(USER) USUARIO,\n"
               " NVL(SUBSTR((SELECT TO_CHAR(WM_CONCAT(NUMERO)) FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1), 1, 160), '<Todas>') DescricaofiltroCamara\n")
        + kSideFrom
        + QStringLiteral(
               " JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = LP.CODIGO_EMPRESA\n"
               " JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = %1\n"
               " JOIN KORVA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
               " JOIN KORVA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = %2\n"
               " LEFT JOIN (SELECT HH.DATA_FECHAMENTO_CAMARA, HH.MATURACAO, HH.ID_CAMARA FROM KORVA_PEC.HISTORICO_ABERTURA_CAMARA HH "
               "WHERE HH.DATA_ABATE = :DATA_ABATE) H ON C.ID_CAMARA = H.ID_CAMARA\n"
               " WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO AND R.DATA_ABATE = :DATA_ABATE AND OC.CODIGO_EMPRESA = LP.CODIGO_EMPRESA\n")
               .arg(address, destination)
        + kChamberList + kFilters;
}

const QString kColumns = QStringLiteral(
    "SIF, DESCRICAO_LINHA, DATA_ABATE, ID_LINHA_PRODUCAO, DATA_FECHAMENTO_CAMARA, DATA, ID_CAMARA, NUMERO_CAMARA, CAMARA, "
    "DESC_MATURACAO, USUARIO, DESCRICAOFILTROCAMARA");

QString relatorio()
{
    return QStringLiteral("SELECT /*PRG# 8425*/ ") + kColumns + QStringLiteral(" FROM (\n")
        + relatorioBranch(QStringLiteral("R.ID_ENDERECO_ALMOXARIFADO"),
                          QStringLiteral("NVL(R.PROCEDENCIA_CAMARA, NVL(R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE))"))
        + QStringLiteral("union all\n")
        + relatorioBranch(QStringLiteral("NVL(R.ID_ENDERECO_ALMOXARIFADO_B, R.ID_ENDERECO_ALMOXARIFADO)"),
                          QStringLiteral("NVL(R.PROCEDENCIA_CAMARA_B, NVL(R.PROCEDENCIA_CLASSFINAL_B, L.ID_DESTINO_ABATE))"))
        + QStringLiteral(")\nGROUP BY ") + kColumns + QStringLiteral("\nORDER BY NUMERO_CAMARA,DATA");
}

QString disqualified(const QString& side)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM korva_pec.historico_anomalia hh LEFT JOIN korva_pec.v_descricao_ponto_controle vp "
                          "ON hh.ponto_controle = vp.PONTO_CONTROLE WHERE nvl(vp.ORDEM,0) < 7 AND hh.id_registro_abate = r.id_registro_abate "
                          "AND hh.resultado_classificacao in ('NR','NE') AND hh.banda = %1)").arg(side);
}

// The first side only, conforming and disqualified, as the carcass list reads it.
QString classificado()
{
    const QString side = QStringLiteral("DECODE(NVL(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0),1, 'A', 'AB')");
    auto branch = [&](const QString& test) {
        return QStringLiteral("SELECT %1 BANDA, R.SEQUENCIA_ABATE, L.SEQUENCIA SEQ_LOTE, NVL(D.NUMERO_DIA,R.NUMERO_BRINCO) NUMERO_DIA, "
                              "DA.SIGLA CLASSIFICACAO,\n"
                              " SUBSTR(DECODE(T.GRAXARIA,1,T.MOTIVO_DESCLASSIFICACAO,KORVA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE,%1)),1,100) STATUS,\n"
                              " SUBSTR(KORVA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, %1),0,40) ANOMALIAS,\n"
                              " T.GRAXARIA\n").arg(side)
            + kSideFrom
            + QStringLiteral(" JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO\n"
                             " JOIN KORVA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CAMARA, NVL(R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE))\n"
                             " LEFT JOIN KORVA_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO\n"
                             " LEFT JOIN KORVA_PEC.DIA D ON D.ID_DIA = R.ID_DIA\n"
                             " WHERE E.ID_CAMARA = :ID_CAMARA AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO AND R.DATA_ABATE = :DATA_ABATE\n"
                             " AND R.CODIGO_EMPRESA = LP.CODIGO_EMPRESA AND ")
            + test + QStringLiteral("\n") + kFilters;
    };
    return QStringLiteral("SELECT /*PRG# 8425*/ T.*, count(1) over() TOTAL_CAMARA FROM (\n") + branch(QStringLiteral("NOT ") + disqualified(side))
        + QStringLiteral("union all\n") + branch(disqualified(side))
        + QStringLiteral(") T\nORDER BY T.SEQ_LOTE, T.SEQUENCIA_ABATE, T.BANDA");
}

} // namespace

class TestStatements : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    std::unique_ptr<Connection> c;
    QDate day{2026, 3, 5};
    double line = 0;

    void setMainParams(Query& q)
    {
        q.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(line);
        q.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(day);
        q.paramByName(QStringLiteral("filtrarProcedencia")).setAsFloat(0);
        q.paramByName(QStringLiteral("FILTRARLOTE")).setAsFloat(0);
    }

    void run(const QString& sql)
    {
        Query q(c.get());
        q.setSql(sql);
        q.execSql();
    }

private slots:
    void initTestCase()
    {
        embedded::demo::DemoOptions o;
        o.outDir = tmp.filePath(QStringLiteral("server"));
        o.headsPerDay = 40;
        o.days = 1;
        o.lastDay = day;
        o.rolePassword = QStringLiteral("TESTROLEPASSWORD0123456789ABC");
        embedded::demo::generate(o);
        c = std::make_unique<Connection>(QStringLiteral("OracleConnection"));
        c->setParam(QStringLiteral("Database"), o.outDir);
        c->setParam(QStringLiteral("User_Name"), o.userName);
        c->setParam(QStringLiteral("Password"), o.userPassword);
        c->open();
        run(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + o.rolePassword);
        run(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
    }

    void productionLines()
    {
        Query q(c.get());
        q.setSql(QStringLiteral(
            "select * from (\nselect /*PRG#8425*/ l.id_linha_producao, l.codigo_empresa, l.descricao descricao,\n"
            " decode(l.codigo_empresa, KORVA.PKG_KORVA.Get_Empresa, 1, 2) campo_ordem\n"
            " from korva_pcp.linha_producao l join korva_fis.empresa e on l.codigo_empresa = e.codigo_empresa\n"
            " where l.Ativa=1 and KORVA.PERMISSAO_EMPRESA( e.codigo_empresa) = 1 and l.tipo_processo = 'M')\n"
            "order by campo_ordem, descricao"));
        ClientDataSet cds;
        cds.setQuery(&q);
        cds.open();
        QVERIFY(cds.recordCount() > 0);
        QVERIFY(cds.findField(QStringLiteral("ID_LINHA_PRODUCAO")) && cds.findField(QStringLiteral("CAMPO_ORDEM")));
        QCOMPARE(cds.fieldByName(QStringLiteral("codigo_empresa")).asInteger(), 1);   // the session's company first
        QCOMPARE(cds.fieldByName(QStringLiteral("CAMPO_ORDEM")).asInteger(), 1);
        line = cds.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
    }

    void searchStatements_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("secondColumn");
        QTest::newRow("destinations")
            << QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.ativo from korva_pec.destino_abate d "
                              "where d.tipo_destino = 'P' and not exists (select 1 from korva.clausula_in c where c.chave = 3 and c.caracter = d.sigla) "
                              "order by prioridade")
            << QStringLiteral("Destino");
        QTest::newRow("chambers")
            << QStringLiteral("SELECT 0 SEL, C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.ATIVO FROM KORVA_MAT.CAMARA C "
                              "WHERE C.TIPO_CAMARA = 'C' AND C.CODIGO_CAMARA NOT IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1) "
                              "AND EXISTS (SELECT 1 FROM KORVA_MAT.ENDERECO_ALMOXARIFADO E JOIN KORVA_MAT.ALMOXARIFADO A ON E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO "
                              "WHERE A.CODIGO_EMPRESA = 1 AND E.ID_CAMARA = C.ID_CAMARA) "
                              "AND EXISTS (SELECT 1 FROM KORVA_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.ID_CAMARA   =  C.ID_CAMARA AND H.DATA_ABATE  =  '05/03/2026') "
                              "ORDER BY C.CODIGO_CAMARA ASC")
            << QStringLiteral("Código");
        QTest::newRow("lots")
            << QStringLiteral("select 0 SEL, l.sequencia \"Sequência\", '( '||l.sequencia||' )'||korva_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)"
                              "||' - '||korva_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) \"Propriedade Rural\" "
                              "from korva_pec.lote_abate l join korva_pec.ordem_compra_gado o on l.id_ordem_compra_gado = o.id_ordem_compra_gado "
                              "where o.codigo_empresa = 1 and l.data =  '05/03/2026' "
                              "and not exists (select 1 from korva.clausula_in c where c.chave = 4 and c.numero = l.sequencia) order by l.sequencia")
            << QStringLiteral("Sequência");
    }
    void searchStatements()
    {
        QFETCH(QString, inner);
        QFETCH(QString, secondColumn);
        Query q(c.get());
        // The multi-select dialog's wrapping, with an empty "Contendo" search.
        q.setSql(QStringLiteral("SELECT T.*  FROM (\n") + inner + QStringLiteral("\n) T \n/* Clausula WHERE */\nWHERE Upper(\"")
                 + secondColumn + QStringLiteral("\") LIKE :valor\n/* Clausula ORDER BY */\n"));
        q.paramByName(QStringLiteral("VALOR")).setAsString(QStringLiteral("%%"));
        q.open();
        QVERIFY2(!q.rows().empty(), "no rows");
        QCOMPARE(q.fieldDefs()[0].name, QStringLiteral("SEL"));
        QCOMPARE(q.fieldDefs()[1].name, secondColumn);
    }

    void lotDescriptionJoinsItsParts()
    {
        Query q(c.get());
        q.setSql(QStringLiteral("select '( '||l.sequencia||' )'||korva_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate) d, l.sequencia "
                                "from korva_pec.lote_abate l where l.data = TO_DATE('05/03/2026') order by l.sequencia"));
        q.open();
        QVERIFY(!q.rows().empty());
        const QString d = q.rows()[0][0].toString();
        QVERIFY2(d.startsWith(QStringLiteral("( %1 )").arg(q.rows()[0][1].toInt())), qPrintable(d));
        QVERIFY2(d.size() > 6, qPrintable(d));
    }

    void mainQueryAndChamberFilter()
    {
        QVERIFY(line > 0);
        Query q(c.get());
        q.setSql(relatorio());
        setMainParams(q);
        q.open();
        QVERIFY2(!q.rows().empty(), "no chamber for the demo day");
        QStringList names;
        for (const FieldDef& f : q.fieldDefs()) names << f.name;
        QCOMPARE(names, kColumns.split(QStringLiteral(", ")));
        const auto& first = q.rows()[0];
        QVERIFY(first[0].toString().startsWith(QStringLiteral("Serviço de Inspeção Federal - ")));
        QCOMPARE(q.fieldDefs()[2].type, FieldType::DateTimeStamp);
        QCOMPARE(first[2].toDateTime().date(), day);
        QCOMPARE(first[10].toString(), QStringLiteral("DEMO"));
        QCOMPARE(first[11].toString(), QStringLiteral("<Todas>"));
        QVERIFY(first[9].toString() == u"MATURAÇÃO" || first[9].toString() == u"SEM MATURAÇÃO");

        // Key 1 narrows the report to the chosen chamber and names it in the header text.
        Query codigo(c.get());
        codigo.setSql(QStringLiteral("SELECT CODIGO_CAMARA FROM KORVA_MAT.CAMARA WHERE ID_CAMARA = :id"));
        codigo.paramByName(QStringLiteral("id")).setValue(first[6]);
        codigo.open();
        const int code = codigo.rows()[0][0].toInt();
        Query ins(c.get());
        ins.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"));
        ins.paramByName(QStringLiteral("CHAVE")).setAsInteger(1);
        ins.paramByName(QStringLiteral("DADOS")).setAsInteger(code);
        ins.execSql();
        q.open();
        QVERIFY(!q.rows().empty());
        for (const auto& row : q.rows()) {
            QCOMPARE(row[6], first[6]);
            QCOMPARE(row[11].toString(), QString::number(code));
        }
        run(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 1"));
    }

    void carcassListCountsItsRows()
    {
        Query main(c.get());
        main.setSql(relatorio());
        setMainParams(main);
        main.open();
        QVERIFY(!main.rows().empty());
        Query q(c.get());
        q.setSql(classificado());
        setMainParams(q);
        q.paramByName(QStringLiteral("ID_CAMARA")).setValue(main.rows()[0][6]);
        q.open();
        QVERIFY(!q.rows().empty());
        const int total = int(q.rows().size());
        for (const auto& row : q.rows()) QCOMPARE(row.back().toInt(), total);
        QCOMPARE(q.fieldDefs().back().name, QStringLiteral("TOTAL_CAMARA"));
        // Sorted by lot, then slaughter sequence.
        for (int i = 1; i < total; ++i) {
            const auto& a = q.rows()[i - 1];
            const auto& b = q.rows()[i];
            QVERIFY(a[2].toInt() < b[2].toInt() || (a[2].toInt() == b[2].toInt() && a[1].toInt() <= b[1].toInt()));
        }
    }

    void summaryAndLegends()
    {
        Query q(c.get());
        q.setSql(QStringLiteral("SELECT camara, classificacao_rastreabilidade, status, anomalias, sum(classificados) classificados, "
                                "sum(desclassificados) desclassificados, sum(classificados) + sum(desclassificados) total_camara FROM (\n"
                                "SELECT C.NUMERO_CAMARA ||' - '||C.descricao camara, DA.SIGLA classificacao_rastreabilidade, "
                                "SUBSTR(KORVA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE,'A'),1,100) status, "
                                "SUBSTR(KORVA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, 'A'),0,40) anomalias, "
                                "DECODE(NVL(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0),1, 1, 1) classificados, 0 desclassificados\n")
                 + kSideFrom
                 + QStringLiteral(" JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO\n"
                                  " JOIN KORVA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
                                  " JOIN KORVA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CAMARA, NVL(R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE))\n"
                                  " WHERE LP.ID_LINHA_PRODUCAO = :id_linha_producao AND R.DATA_ABATE = :data_abate AND R.CODIGO_EMPRESA = LP.CODIGO_EMPRESA\n")
                 + kChamberList + kFilters
                 + QStringLiteral(")\nGROUP BY camara,classificacao_rastreabilidade, status, anomalias\nORDER BY camara,classificacao_rastreabilidade"));
        setMainParams(q);
        ClientDataSet resumo;
        resumo.setQuery(&q);
        resumo.open();
        QVERIFY(!resumo.isEmpty());
        QCOMPARE(resumo.fields().last()->fieldName(), QStringLiteral("TOTAL_CAMARA"));

        // Keys 5 and 6 from the summary, then the two legends.
        run(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE IN (5, 6)"));
        QSet<QString> codes;
        for (resumo.first(); !resumo.eof(); resumo.next()) {
            Query ins(c.get());
            ins.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )"));
            ins.paramByName(QStringLiteral("CHAVE")).setAsInteger(5);
            ins.paramByName(QStringLiteral("DADOS")).setAsString(resumo.fieldByName(QStringLiteral("CLASSIFICACAO_RASTREABILIDADE")).asString());
            ins.execSql();
            codes << resumo.fieldByName(QStringLiteral("CLASSIFICACAO_RASTREABILIDADE")).asString();
            for (const QString& a : resumo.fieldByName(QStringLiteral("ANOMALIAS")).asString().split(u',', Qt::SkipEmptyParts)) {
                ins.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"));
                ins.paramByName(QStringLiteral("CHAVE")).setAsInteger(6);
                ins.paramByName(QStringLiteral("DADOS")).setAsInteger(a.trimmed().toInt());
                ins.execSql();
            }
        }
        Query legenda(c.get());
        legenda.setSql(QStringLiteral("SELECT DISTINCT TMP.* FROM (SELECT A.SIGLA CLASSIFICACAO_RASTREABILIDADE, A.SIGLA || ' - ' || A.DESCRICAO DESCRICAO, "
                                      "'<= ' || A.LIMITE_PH PH, A.LIMITE_PH FROM KORVA_PEC.DESTINO_ABATE A "
                                      "WHERE A.SIGLA IN (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE  CHAVE = 5) ORDER BY A.PRIORIDADE) TMP"));
        legenda.open();
        QCOMPARE(int(legenda.rows().size()), int(codes.size()));
        for (const auto& row : legenda.rows()) {
            QVERIFY(row[1].toString().startsWith(row[0].toString() + QStringLiteral(" - ")));
            if (!row[3].isNull()) QCOMPARE(row[2].toString(), QStringLiteral("<= ") + QString::number(row[3].toDouble()));
            else QCOMPARE(row[2].toString(), QStringLiteral("<= "));
        }
        Query anomalias(c.get());
        anomalias.setSql(QStringLiteral("SELECT M.CODIGO, M.CODIGO||' - '||M.DESCRICAO DESCRICAO FROM KORVA_PEC.MOTIVO_DESCLASSIFICACAO M "
                                        "WHERE M.CODIGO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 6) ORDER BY M.CODIGO"));
        anomalias.open();
        for (const auto& row : anomalias.rows())
            QVERIFY(row[1].toString().startsWith(QString::number(row[0].toInt()) + QStringLiteral(" - ")));
    }

    void serverClockAndLogo()
    {
        Query q(c.get());
        q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        q.open();
        QVERIFY(q.rows()[0][0].toDateTime().isValid());
        q.setSql(QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"));
        q.open();
        QCOMPARE(q.rows().size(), size_t(1));
        QCOMPARE(q.fieldDefs()[0].type, FieldType::Blob);
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
