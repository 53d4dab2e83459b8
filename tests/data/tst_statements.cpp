// The report's kinds of statement, written once as Oracle SQL (outer joins
// as ANSI joins), run on the embedded engine over a small demo plant.
#include "ClientDataSet.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "DemoGenerator.h"
#include "EngineBackend.h"
#include "Query.h"
#include "reports/camara_resfriamento/Statements.h"

#include <QTemporaryDir>
#include <QTest>

using namespace data;

// Builds a one-day demo database in a temporary directory, opens a single connection to it and
// runs the report's statements there, checking column names, order, types and row contents. Qt
// Test calls the slots in declaration order, and that order matters: productionLines stores the
// line id that the later report tests bind. The tests also share the session and the table
// KORVA.CLAUSULA_IN, whose rows, grouped by CHAVE, act as value lists for the statements. Rows
// left there by one test would change what a later one sees.
class TestStatements : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Declared after tmp, so it is destroyed first and the connection is gone before the directory
    // holding its database is removed.
    std::unique_ptr<Connection> c;
    // The demo data is generated for this day. lotDescriptionJoinsItsParts repeats the date as a
    // literal in its SQL, so the two must change together.
    QDate day{2026, 3, 5};
    // Stays 0 until productionLines has run; mainQueryAndChamberFilter checks for that before
    // using it.
    double line = 0;

    // Binds the four parameters that the report, carcass list and summary statements have in
    // common. Call it after setSql; the carcass list also needs ID_CAMARA, which its test binds
    // itself.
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
    // Qt Test runs this before the other slots. The engine is registered and the data generated
    // before the connection opens, and the login comes from the same options object that generate
    // received.
    void initTestCase()
    {
        embedded::registerEngine();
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
        // The role, the date settings and the company belong to the session, so they have to be
        // set on the connection that the tests share. The role's password is joined into the text
        // because SET ROLE takes no bind variable.
        run(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + o.rolePassword);
        run(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
    }

    void productionLines()
    {
        Query q(c.get());
        q.setSql(camara::sql::linhasProducao());
        ClientDataSet cds;
        cds.setQuery(&q);
        cds.open();
        QVERIFY(cds.recordCount() > 0);
        QVERIFY(cds.findField(QStringLiteral("ID_LINHA_PRODUCAO")) && cds.findField(QStringLiteral("CAMPO_ORDEM")));
        QCOMPARE(cds.fieldByName(QStringLiteral("codigo_empresa")).asInteger(), 1);   // the session's company first
        QCOMPARE(cds.fieldByName(QStringLiteral("CAMPO_ORDEM")).asInteger(), 1);
        // Takes the first row, which the checks above showed to belong to company 1, as the line
        // for the report tests.
        line = cds.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
    }

    // Supplies searchStatements with one run per row. The second value is the exact column alias,
    // accents and case included, because it is both quoted in the SQL and compared with the field
    // name.
    void searchStatements_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("secondColumn");
        QTest::newRow("destinations") << camara::sql::pesquisaDestino() << QStringLiteral("Destino");
        QTest::newRow("chambers") << camara::sql::pesquisaCamara(1, day) << QStringLiteral("Código");
        QTest::newRow("lots") << camara::sql::pesquisaLote(1, day) << QStringLiteral("Sequência");
    }
    void searchStatements()
    {
        QFETCH(QString, inner);
        QFETCH(QString, secondColumn);
        Query q(c.get());
        // The multi-select dialog's wrapping, with an empty "Contendo" search.
        q.setSql(QStringLiteral("SELECT T.*  FROM (\n") + inner + QStringLiteral("\n) T \n/* Clausula WHERE */\nWHERE Upper(\"")
                 + secondColumn + QStringLiteral("\") LIKE :valor\n/* Clausula ORDER BY */\n"));
        // Making the inner statement a subquery lets WHERE refer to its alias. The pattern %%
        // matches any text but not NULL. The SQL spells the parameter :valor, so this lookup
        // relies on names being matched without regard to case.
        q.paramByName(QStringLiteral("VALOR")).setAsString(QStringLiteral("%%"));
        q.open();
        QVERIFY2(!q.rows().empty(), "no rows");
        QCOMPARE(q.fieldDefs()[0].name, QStringLiteral("SEL"));
        QCOMPARE(q.fieldDefs()[1].name, secondColumn);
    }

    void lotDescriptionJoinsItsParts()
    {
        Query q(c.get());
        // TO_DATE has no format mask here, so it reads the text by the session's date format, set
        // in initTestCase; the literal means 5 March.
        q.setSql(QStringLiteral("select '( '||l.sequencia||' )'||korva_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate) d, l.sequencia "
                                "from korva_pec.lote_abate l where l.data = TO_DATE('05/03/2026') order by l.sequencia"));
        q.open();
        QVERIFY(!q.rows().empty());
        const QString d = q.rows()[0][0].toString();
        QVERIFY2(d.startsWith(QStringLiteral("( %1 )").arg(q.rows()[0][1].toInt())), qPrintable(d));
        // For sequence 1 the prefix "( 1 )" has 5 characters and for 12 it has 6, so a longer text
        // shows that something followed the number.
        QVERIFY2(d.size() > 6, qPrintable(d));
    }

    void mainQueryAndChamberFilter()
    {
        QVERIFY(line > 0);
        Query q(c.get());
        q.setSql(camara::sql::relatorio());
        setMainParams(q);
        q.open();
        QVERIFY2(!q.rows().empty(), "no chamber for the demo day");
        QStringList names;
        for (const FieldDef& f : q.fieldDefs()) names << f.name;
        // Pins the column order as well as the names, since the checks below and in
        // carcassListCountsItsRows read columns by position, such as 6 for ID_CAMARA.
        QCOMPARE(names, QStringLiteral("SIF, DESCRICAO_LINHA, DATA_ABATE, ID_LINHA_PRODUCAO, DATA_FECHAMENTO_CAMARA, DATA, ID_CAMARA, "
                                       "NUMERO_CAMARA, CAMARA, DESC_MATURACAO, USUARIO, DESCRICAOFILTROCAMARA").split(QStringLiteral(", ")));
        const std::vector<QVariant> first = q.rows()[0];   // a copy: q runs again below
        QVERIFY(first[0].toString().startsWith(QStringLiteral("Serviço de Inspeção Federal - ")));
        QCOMPARE(q.fieldDefs()[2].type, FieldType::DateTimeStamp);
        // The lot's date: the day, or the day before for a night lot opened the evening before.
        QVERIFY(first[2].toDateTime().date() == day || first[2].toDateTime().date() == day.addDays(-1));
        QCOMPARE(first[10].toString(), QStringLiteral("DEMO"));
        // This text appears while CLAUSULA_IN has no row with key 1.
        QCOMPARE(first[11].toString(), QStringLiteral("<Todas>"));
        QVERIFY(first[9].toString() == u"MATURAÇÃO" || first[9].toString() == u"SEM MATURAÇÃO");

        // Key 1 narrows the report to the chosen chamber and names it in the header text.
        Query codigo(c.get());
        // The filter holds chamber codes while the report returns chamber ids, so the id is
        // translated first.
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
        // Without this the chamber filter would still apply to the tests that follow.
        run(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 1"));
    }

    void carcassListCountsItsRows()
    {
        Query main(c.get());
        main.setSql(camara::sql::relatorio());
        setMainParams(main);
        main.open();
        QVERIFY(!main.rows().empty());
        Query q(c.get());
        q.setSql(camara::sql::classificado());
        setMainParams(q);
        q.paramByName(QStringLiteral("ID_CAMARA")).setValue(main.rows()[0][6]);
        q.open();
        QVERIFY(!q.rows().empty());
        const int total = int(q.rows().size());
        // The last column repeats the full row count on each row, so 25 rows must each carry 25.
        for (const auto& row : q.rows()) QCOMPARE(row.back().toInt(), total);
        QCOMPARE(q.fieldDefs().back().name, QStringLiteral("TOTAL_CAMARA"));
        // Sorted by lot, then slaughter sequence.
        for (int i = 1; i < total; ++i) {
            const auto& a = q.rows()[i - 1];
            const auto& b = q.rows()[i];
            // Column 2 is the lot and column 1 the sequence. Lot 3, sequence 9 may be followed by
            // lot 4, sequence 1, but not by lot 3, sequence 8.
            QVERIFY(a[2].toInt() < b[2].toInt() || (a[2].toInt() == b[2].toInt() && a[1].toInt() <= b[1].toInt()));
        }
    }

    void summaryAndLegends()
    {
        Query q(c.get());
        q.setSql(camara::sql::resumo());
        setMainParams(q);
        ClientDataSet resumo;
        resumo.setQuery(&q);
        resumo.open();
        QVERIFY(!resumo.isEmpty());
        QCOMPARE(resumo.fields().last()->fieldName(), QStringLiteral("TOTAL_CAMARA"));

        // Keys 5 and 6 from the summary, then the two legends.
        run(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE IN (5, 6)"));
        // A set, because several summary rows may share a code: key 5 then receives duplicates,
        // yet the legend must list each code once.
        QSet<QString> codes;
        for (resumo.first(); !resumo.eof(); resumo.next()) {
            Query ins(c.get());
            ins.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )"));
            ins.paramByName(QStringLiteral("CHAVE")).setAsInteger(5);
            ins.paramByName(QStringLiteral("DADOS")).setAsString(resumo.fieldByName(QStringLiteral("CLASSIFICACAO_RASTREABILIDADE")).asString());
            ins.execSql();
            codes << resumo.fieldByName(QStringLiteral("CLASSIFICACAO_RASTREABILIDADE")).asString();
            // The column holds a comma-separated list: "3, 7" adds two rows under key 6, and an
            // empty text adds none.
            for (const QString& a : resumo.fieldByName(QStringLiteral("ANOMALIAS")).asString().split(u',', Qt::SkipEmptyParts)) {
                // Numbers go into NUMERO rather than CARACTER, so the statement is replaced and
                // both parameters are bound again.
                ins.setSql(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"));
                ins.paramByName(QStringLiteral("CHAVE")).setAsInteger(6);
                ins.paramByName(QStringLiteral("DADOS")).setAsInteger(a.trimmed().toInt());
                ins.execSql();
            }
        }
        Query legenda(c.get());
        legenda.setSql(camara::sql::legenda());
        legenda.open();
        QCOMPARE(int(legenda.rows().size()), int(codes.size()));
        for (const auto& row : legenda.rows()) {
            QVERIFY(row[1].toString().startsWith(row[0].toString() + QStringLiteral(" - ")));
            // Column 3 is the limit shown in column 2: 2.5 gives "<= 2.5" and 30 gives "<= 30",
            // without trailing zeros. A null limit leaves only the sign and its space.
            if (!row[3].isNull()) QCOMPARE(row[2].toString(), QStringLiteral("<= ") + QString::number(row[3].toDouble()));
            else QCOMPARE(row[2].toString(), QStringLiteral("<= "));
        }
        Query anomalias(c.get());
        anomalias.setSql(camara::sql::legendaAnomalias());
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
        // The session's company, set in initTestCase, selects exactly one row. Only the logo's
        // field type is checked, not its content.
        QCOMPARE(q.rows().size(), size_t(1));
        QCOMPARE(q.fieldDefs()[0].type, FieldType::Blob);
    }
};

// Generates a main based on QCoreApplication, so the test needs no display. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
