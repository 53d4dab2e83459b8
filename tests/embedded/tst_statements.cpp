// The server as the module meets it: session preparation and the report's kinds of
// statements, through the data layer, on a small demo plant.
#include "Connection.h"
#include "DatabaseError.h"
#include "DemoGenerator.h"
#include "EngineBackend.h"
#include "OracleRewrite.h"
#include "Query.h"
#include "ServerContract.h"
#include "ServerFiles.h"
#include "SqliteUtil.h"
#include "reports/camara_resfriamento/Statements.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace data;

namespace {

// The demo plant ends on this day and the day-bound statements ask for it. carcassList repeats it
// as the literal 05/03/2026, so the two must change together.
const QDate kDay(2026, 3, 5);
// Given to the generator as the role's password and to SET ROLE in prepareSession; the two must
// agree for the session to get its role. It is joined into the SQL without quotes, so keep it a
// plain word.
const QString kRole = QStringLiteral("ROLEPASSWORDFORTHETESTS123456");

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase before them and
// cleanupTestCase after. They share one connection and one generated plant, so a test that changes
// data or closes the connection has to put things back for the next.
class TestStatements : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // The generated server's directory. It lies inside tmp, which is declared before conn, so the
    // connection is destroyed before the directory is removed.
    QString server;
    std::unique_ptr<Connection> conn;

    // Finds a column by name, ignoring case, and returns the first match or -1. Test the result
    // before indexing a row where the column may be missing, as carcassList does.
    int col(const Query& q, const char* name)
    {
        for (size_t i = 0; i < q.fieldDefs().size(); ++i)
            if (q.fieldDefs()[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    // Returns the first column of the first row. No row and a null value both come back as a null
    // QVariant, which toInt() turns into 0 and toString() into an empty string; callers test for
    // those.
    QVariant scalar(const QString& sql)
    {
        Query q(conn.get());
        q.setSql(sql);
        q.open();
        return q.rows().empty() ? QVariant() : q.rows()[0][0];
    }

    // What the module's after-connect step does.
    static void prepareSession(Connection& c)
    {
        Query q(&c);
        q.setSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + kRole);
        q.execSql();
        q.setSql(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        q.execSql();
        q.setSql(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
        // Company 2 is what later tests count on: productionLines expects its line first, and logo
        // reads its row through GET_EMPRESA.
        q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(2);
        q.execSql();
    }

private slots:
    void initTestCase()
    {
        embedded::registerEngine();
        QVERIFY(tmp.isValid());
        server = tmp.filePath(QStringLiteral("server"));
        embedded::demo::DemoOptions o;
        o.outDir = server;
        o.seed = 3;
        // lotSearch works out its lower limit from this 400, so change both together.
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
        // Must be set before open(), since the role and NLS checks below look at what this step
        // leaves in the session.
        conn->afterConnect = prepareSession;
        conn->open();
        QVERIFY(embedded::serverSession(*conn)->roleEnabled);
        QVERIFY(embedded::serverSession(*conn)->nlsApplied);
    }

    // Drops the connection while the temporary directory still exists; tmp deletes it only when
    // the test object is destroyed.
    void cleanupTestCase() { conn.reset(); }

    void productionLines()
    {
        Query q(conn.get());
        q.setSql(camara::sql::linhasProducao());
        q.open();
        // Exactly two lines, id 3 before id 1, so a plain ascending sort by id would fail the
        // checks below.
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
        // A null expected value means the statement must return no row at all, which is different
        // from the row holding 0 of the case above.
        QTest::newRow("no parameters") << 3.0 << QVariant();
    }
    void emissionDateSwitch()
    {
        QFETCH(double, company);
        QFETCH(QVariant, expected);
        Query q(conn.get());
        q.setSql(camara::sql::parametroDataEmissao());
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
        q.setSql(camara::sql::pesquisaLote(1, kDay));
        q.open();
        // Integer division: 400 / 60 is 6, so at least six rows must come back.
        QVERIFY(q.rows().size() >= 400 / 60);
        const QString first = q.rows()[0][2].toString();
        // The text must begin like "( 7 )ABC - Fazenda Sol": spaces inside the brackets, none
        // after the closing one. The pattern has no end anchor, so anything may follow.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\( \\d+ \\)\\S.* - Fazenda \\S")).match(first).hasMatch(), qPrintable(first));
    }

    void chamberSearch()
    {
        Query q(conn.get());
        q.setSql(camara::sql::pesquisaCamara(1, kDay));
        q.open();
        // Needed because the loop below would pass without checking anything on an empty result.
        // Both its limits are exclusive, so 101 to 199 is accepted.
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
        // If the lookup finds no carcass, scalar gives null and toInt() gives 0, so the test stops
        // here instead of running the list for a chamber that does not exist.
        QVERIFY(chamber > 0);

        Query q(conn.get());
        q.setSql(camara::sql::classificado());
        q.paramByName(QStringLiteral("filtrarProcedencia")).setAsFloat(0);
        q.paramByName(QStringLiteral("filtrarLote")).setAsFloat(0);
        q.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(line);
        q.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(kDay);
        q.paramByName(QStringLiteral("ID_CAMARA")).setAsFloat(chamber);
        q.open();
        QVERIFY(q.rows().size() > 20);
        const int banda = col(q, "BANDA"), status = col(q, "STATUS"), anomalias = col(q, "ANOMALIAS");
        const int graxaria = col(q, "GRAXARIA"), total = col(q, "TOTAL_CAMARA"), numero = col(q, "NUMERO_DIA");
        // A missing column would be -1 and index outside the row in the loop below, so all six are
        // checked first.
        QVERIFY(banda >= 0 && status >= 0 && anomalias >= 0 && graxaria >= 0 && total >= 0 && numero >= 0);
        QSet<QString> seenSides;
        int withStatus = 0, withAnomalies = 0;
        // The two lists are separated differently. Anomaly codes have a bare comma, so "12,7"
        // matches and "12, 7" does not; markets are pairs of capitals with comma and space, so
        // "AB, CD" matches and "AB,CD" does not.
        const QRegularExpression codes(QStringLiteral("^\\d+(,\\d+)*$"));
        const QRegularExpression markets(QStringLiteral("^[A-Z]{2}(, [A-Z]{2})*$"));
        for (const auto& row : q.rows()) {
            seenSides.insert(row[banda].toString());
            // Each row repeats the chamber's total, which must equal the number of rows returned:
            // with 50 rows, every one says 50.
            QCOMPARE(row[total].toInt(), int(q.rows().size()));
            // A null status is allowed on single rows; the count after the loop limits how many
            // may have it. A row with GRAXARIA = 1 must start with that word instead of listing
            // markets.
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
        // The sets must be equal, so in band mode both A and B have to appear and an AB row would
        // fail.
        QCOMPARE(QSet<QString>(sides.begin(), sides.end()), seenSides);
        // More than half of the rows need a status. With 45 rows, 45 / 2 is 22, so at least 23.
        QVERIFY(withStatus > int(q.rows().size()) / 2);
        QVERIFY(withAnomalies > 0);
    }

    void chamberHeader()
    {
        Query q(conn.get());
        // The left join keeps the chamber when it has no history for the day: the closing date is
        // then null and DECODE falls to SEM MATURAÇÃO. The line's own SIF is used only when its
        // LOCAL_PRODUCAO is filled too; otherwise the company's is.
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
        // The place is the line's LOCAL_PRODUCAO or, when that is null, the company's city and
        // state joined by a bare hyphen.
        QCOMPARE(q.rows()[0][col(q, "SIF")].toString(), QStringLiteral("Serviço de Inspeção Federal - 4521 - Barra do Garças-MT"));
        // The heading shows NUMERO_CAMARA, here 1, not the CODIGO_CAMARA 101 that the statement
        // selects by.
        QCOMPARE(q.rows()[0][col(q, "CAMARA")].toString(), QStringLiteral("1 - CÂMARA DE RESFRIAMENTO 01"));
    }

    // The report reaches a chamber's sides through the address-and-date indexes,
    // whatever the history kept: never a scan of the sides, nor the whole day
    // read again for every chamber.
    void reportReadsChambersThroughTheirIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("Q_Relatorio") << camara::sql::relatorio();
        QTest::newRow("Q_Classificado") << camara::sql::classificado();
        QTest::newRow("Q_Lotes") << camara::sql::lotes();
        QTest::newRow("Q_Resumo") << camara::sql::resumo();
    }
    void reportReadsChambersThroughTheirIndexes()
    {
        QFETCH(QString, sql);
        // The plan is asked of SQLite directly, not through Query, so the Oracle text has to be
        // rewritten here first. The rewriter is given each routine's dotted name and whether it is
        // a procedure.
        embedded::engine::RoutineCatalog routines;
        for (const embedded::RoutineInfo& r : embedded::serverRoutines())
            routines.insert(r.dottedName, r.isProcedure);
        const QByteArray plan = "EXPLAIN QUERY PLAN " + embedded::engine::rewriteForEmbedded(sql, routines).sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        // The parameters stay unbound: EXPLAIN QUERY PLAN describes the steps without running the
        // statement.
        QCOMPARE(sqlite3_prepare_v2(embedded::sqliteHandle(*conn), plan.constData(), -1, &st, nullptr), SQLITE_OK);
        QStringList sides;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Column 3 of a plan row is its readable detail, such as "SEARCH R USING INDEX ...".
            const QString step = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            // Only steps on the alias R count; the word boundary keeps out longer aliases that
            // begin with R.
            if (step.contains(QRegularExpression(QStringLiteral("^(SCAN|SEARCH) R\\b"))))
                sides << step;
        }
        // Finalized before the checks, because a failing QVERIFY returns at once and would leave
        // the statement open on the shared connection.
        sqlite3_finalize(st);
        // Without a step on R the loop below would pass having checked nothing.
        QVERIFY(!sides.isEmpty());
        // Both index columns must be matched by equality. A search by address alone, or by date
        // alone, fails even if it uses an index.
        for (const QString& step : sides)
            QVERIFY2(step.contains(QRegularExpression(QStringLiteral("^SEARCH R USING INDEX IX_REGISTRO_ENDERECO(_B)? \\(ID_ENDERECO_ALMOXARIFADO(_B)?=\\? AND DATA_ABATE=\\?\\)"))),
                     qPrintable(sides.join(u'\n')));
    }

    // Every index carries the planner's statistics; one without them would be
    // planned on SQLite's guesses.
    void everyIndexHasPlannerStatistics()
    {
        for (const QString& schema : embedded::schemaNames()) {
            // SQLite keeps its statistics separately in each attached database, so each schema is
            // asked about its own. A null result means no index is missing; otherwise the names go
            // into the failure message.
            const QVariant missing = scalar(QStringLiteral("SELECT WM_CONCAT(M.NAME) FROM %1.SQLITE_MASTER M WHERE M.TYPE = 'index' "
                                                           "AND NOT EXISTS (SELECT 1 FROM %1.SQLITE_STAT1 S WHERE S.IDX = M.NAME)")
                                                .arg(schema));
            QVERIFY2(missing.isNull(), qPrintable(schema + QStringLiteral(": ") + missing.toString()));
        }
    }

    // The routines keep what they read while the data stays the same (shared
    // by the sessions of this process that read the same version); a change,
    // on this connection, another session or by another program, is seen by
    // the next call.
    void routinesSeeChangedData_data()
    {
        QTest::addColumn<QString>("changedBy");
        // Sessions write no plant table: the administrator's connection does,
        // in this program while both sessions hold results, or another program.
        QTest::newRow("administrator of this program") << "administrator";
        QTest::newRow("another program") << "another program";
    }
    void routinesSeeChangedData()
    {
        QFETCH(QString, changedBy);
        const std::unique_ptr<Connection> second = conn->sessionLikeThis()();
        // Takes a side that has at least one destination, since the test needs one to remove and
        // bring back.
        const QString side = scalar(QStringLiteral("SELECT MIN(R.ID_REGISTRO_ABATE) FROM KORVA_PEC.REGISTRO_ABATE R "
                                                   "WHERE KORVA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'AB') IS NOT NULL"))
                                 .toString();
        // Read as a report reads: inside a statement over the sides.
        const QString fit = QStringLiteral("SELECT KORVA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'AB') "
                                           "FROM KORVA_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = %1").arg(side);
        const auto change = [&](const QString& sql) {
            if (changedBy == QLatin1String("administrator")) {
                // The other session has the same results at hand before the change.
                Query q(second.get());
                q.setSql(fit);
                q.open();
                embedded::openServerFiles(server)->exec(sql);
                return;
            }
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open(QDir(server).filePath(QStringLiteral("KORVA_PEC.db")).toUtf8().constData(), &other), SQLITE_OK);
            // Here the file is opened alone as the main database, where the schema name is
            // unknown, so "UPDATE KORVA_PEC.DESTINO_ABATE" becomes "UPDATE DESTINO_ABATE". The
            // copy is needed because remove() edits its string in place.
            QCOMPARE(sqlite3_exec(other, QString(sql).remove(QStringLiteral("KORVA_PEC.")).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(other);
        };
        const QString before = scalar(fit).toString();
        // From "AB, CD" this takes "AB", the destination that the first and last changes must make
        // disappear.
        const QString first = before.section(QStringLiteral(", "), 0, 0);
        QVERIFY(!first.isEmpty());

        change(QStringLiteral("UPDATE KORVA_PEC.DESTINO_ABATE SET ATIVO = 0 WHERE SIGLA = '%1'").arg(first));
        const QString without = scalar(fit).toString();
        // Each round undoes its change before checking the result, so a failed check does not
        // leave the plant altered for later tests. The final comparison with before shows that the
        // undoing is seen as well.
        change(QStringLiteral("UPDATE KORVA_PEC.DESTINO_ABATE SET ATIVO = 1 WHERE SIGLA = '%1'").arg(first));
        QVERIFY2(!without.split(QStringLiteral(", ")).contains(first), qPrintable(without));
        QCOMPARE(scalar(fit).toString(), before);

        const QVariant ph = scalar(QStringLiteral("SELECT PH FROM KORVA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1").arg(side));
        change(QStringLiteral("UPDATE KORVA_PEC.REGISTRO_ABATE SET PH = 9.9, PH_B = 9.9 WHERE ID_REGISTRO_ABATE = %1").arg(side));
        const QString acid = scalar(fit).toString();
        // A null pH must be written as the word NULL, as its toString() is empty and would break
        // the statement.
        change(QStringLiteral("UPDATE KORVA_PEC.REGISTRO_ABATE SET PH = %2, PH_B = %2 WHERE ID_REGISTRO_ABATE = %1")
                   .arg(side, ph.isNull() ? QStringLiteral("NULL") : ph.toString()));
        QVERIFY2(acid != before, qPrintable(acid));
        QCOMPARE(scalar(fit).toString(), before);

        // An anomaly that bars the first destination, on a side that had none of it.
        const QString motive = scalar(QStringLiteral("SELECT MIN(MD.CODIGO_MOTIVO) FROM KORVA_PEC.MOTIVO_DESCLASSIFICACAO_DESTINO MD "
                                                     "JOIN KORVA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = MD.ID_DESTINO_ABATE "
                                                     "WHERE D.SIGLA = '%1'").arg(first))
                                   .toString();
        QVERIFY(!motive.isEmpty());
        // The new row takes the highest id plus one: if the highest is 900 it becomes 901, which
        // lets the DELETE below find it again as the maximum.
        change(QStringLiteral("INSERT INTO KORVA_PEC.HISTORICO_ANOMALIA(ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, PONTO_CONTROLE, CODIGO_MOTIVO, "
                              "BANDA, RESULTADO_CLASSIFICACAO) SELECT MAX(ID_HISTORICO_ANOMALIA) + 1, %1, 'LIN', %2, 'AB', 'NR' "
                              "FROM KORVA_PEC.HISTORICO_ANOMALIA")
                   .arg(side, motive));
        const QString barred = scalar(fit).toString();
        change(QStringLiteral("DELETE FROM KORVA_PEC.HISTORICO_ANOMALIA WHERE ID_HISTORICO_ANOMALIA = "
                              "(SELECT MAX(ID_HISTORICO_ANOMALIA) FROM KORVA_PEC.HISTORICO_ANOMALIA)"));
        QVERIFY2(!barred.split(QStringLiteral(", ")).contains(first), qPrintable(barred));
        QCOMPARE(scalar(fit).toString(), before);
    }

    // Closing lets go of the server's files, although the routines keep statements prepared.
    void closeReleasesTheFiles()
    {
        // Counts this process's open descriptors that point into the server's directory. The links
        // in /proc hold resolved paths, hence canonicalPath().
        auto openFiles = [this] {
            int n = 0;
            const QDir fds(QStringLiteral("/proc/self/fd"));
            for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (QFile::symLinkTarget(fds.filePath(fd)).startsWith(QDir(server).canonicalPath()))
                    ++n;
            return n;
        };
        QVERIFY(!scalar(QStringLiteral("SELECT KORVA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(1) FROM DUAL")).isNull());
        // Shows that the count works before zero is expected of it; on a system without /proc it
        // would be 0 here and the test would fail.
        QVERIFY(openFiles() > 0);
        conn->close();
        QCOMPARE(openFiles(), 0);
        // Reopened because logo still needs the connection; the call below shows that the routine
        // can prepare its statements anew.
        conn->open();
        QVERIFY(!scalar(QStringLiteral("SELECT KORVA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(1) FROM DUAL")).isNull());
    }

    void logo()
    {
        Query q(conn.get());
        // The company is not a parameter here but comes from the session, so this also depends on
        // the after-connect step having set company 2.
        q.setSql(QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"));
        q.open();
        QCOMPARE(int(q.rows().size()), 1);
        QCOMPARE(q.rows()[0][0].toByteArray().left(2), QByteArray("BM"));   // company 2: stored without the header
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
