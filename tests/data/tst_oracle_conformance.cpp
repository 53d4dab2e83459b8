// The embedded engine against Oracle: each statement with the result Oracle
// gives, or the error it raises, as Oracle documents them. A row here is a
// promise that a statement tested on the demo server behaves the same on the
// plant's database.
#include "Connection.h"
#include "DatabaseError.h"
#include "EngineBackend.h"
#include "Query.h"
#include "ServerContract.h"
#include "ServerFiles.h"
#include "SqliteUtil.h"
#include "tests/support/ServerFixture.h"

#include <QDateTime>
#include <QTest>

using namespace data;

namespace {

// Rows joined by ";", cells by "|", NULL as <null>, dates as dd/mm/yyyy hh:mi:ss.
QString resultText(const Query& q)
{
    QStringList rows;
    for (const auto& row : q.rows()) {
        QStringList cells;
        for (const QVariant& v : row) {
            if (v.isNull()) cells << QStringLiteral("<null>");
            else if (v.metaType().id() == QMetaType::QDateTime) cells << v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            else cells << v.toString();
        }
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}

} // namespace

class TestOracleConformance : public QObject {
    Q_OBJECT
    ServerFixture server{{{QStringLiteral("DEMO"), QStringLiteral("demo123"), {1}}}};
    std::unique_ptr<Connection> connection;

    void exec(const QString& sql)
    {
        Query q(connection.get());
        q.setSql(sql);
        q.execSql();
    }

private slots:
    void initTestCase()
    {
        embedded::registerEngine();
        connection = std::make_unique<Connection>(QStringLiteral("OracleConnection"));
        connection->setParam(QStringLiteral("Database"), server.server);
        connection->setParam(QStringLiteral("User_Name"), QStringLiteral("demo"));
        connection->setParam(QStringLiteral("Password"), QStringLiteral("demo123"));
        connection->open();
        embedded::openServerFiles(server.server)->exec(QStringLiteral(
            "INSERT INTO KORVA_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA, ATIVO) "
            "VALUES (1, 109, 9, 'Câmara Nove', 'C', 1);"
            "INSERT INTO KORVA_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA, ATIVO) "
            "VALUES (2, 112, 12, 'câmara doze', 'C', 0);"));
    }

    void cleanupTestCase() { connection.reset(); }

    void statement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        // The result (see resultText); "ORA-nnnnn: ..." for Oracle's error, the
        // message's start; "refused: ..." for a construct the engine refuses
        // rather than answer differently, a part of the message.
        QTest::addColumn<QString>("expected");
        const QString x = QStringLiteral("FROM (SELECT 'b' X FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT 'a' FROM DUAL "
                                         "UNION ALL SELECT 'c' FROM DUAL) T");
        const auto row = [](const char* name, const QString& sql, const QString& expected, const QVariantMap& params = {}) {
            QTest::newRow(name) << sql << params << expected;
        };
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));

        // Dates: arithmetic in days, fractions are hours.
        row("sysdate - 1", "SELECT TO_CHAR(SYSDATE - 1, 'DD/MM/YYYY') FROM DUAL", yesterday);
        row("date - date", "SELECT TO_DATE('12/03/2024') - TO_DATE('11/03/2024') FROM DUAL", "1");
        row("date - date in hours", "SELECT TO_DATE('02/03/2024 06:00:00', 'DD/MM/YYYY HH24:MI:SS') - TO_DATE('01/03/2024') FROM DUAL", "1.25");
        row("date + fraction", "SELECT TO_CHAR(TO_DATE('01/03/2024') + 1.5, 'DD/MM/YYYY HH24:MI') FROM DUAL", "02/03/2024 12:00");
        row("number + date", "SELECT TO_CHAR(1/24 + TO_DATE('01/03/2024'), 'HH24:MI') FROM DUAL", "01:00");
        row("date - hour across midnight", "SELECT TO_CHAR(TO_DATE('01/03/2024') - 1/24, 'DD/MM/YYYY HH24:MI') FROM DUAL", "29/02/2024 23:00");
        row("date + date", "SELECT TO_DATE('01/03/2024') + TO_DATE('02/03/2024') FROM DUAL", "ORA-00975: date + date not allowed");
        row("number - date", "SELECT 1 - SYSDATE FROM DUAL", "ORA-00932: inconsistent datatypes");
        row("date bound as a parameter", "SELECT TO_CHAR(:d + 7, 'DD/MM/YYYY') FROM DUAL", "08/03/2024",
            {{QStringLiteral("d"), QDate(2024, 3, 1)}});
        row("trunc date", "SELECT TRUNC(TO_DATE('05/03/2024 10:20:30', 'dd/mm/yyyy hh24:mi:ss')) FROM DUAL", "05/03/2024 00:00:00");
        row("trunc date to month", "SELECT TRUNC(TO_DATE('15/03/2024'), 'MM') FROM DUAL", "01/03/2024 00:00:00");
        row("trunc date to year", "SELECT TRUNC(TO_DATE('15/03/2024'), 'YYYY') FROM DUAL", "01/01/2024 00:00:00");
        row("trunc date, bad format", "SELECT TRUNC(SYSDATE, 'XX') FROM DUAL", "ORA-01899: bad precision specifier");
        row("round date at noon", "SELECT ROUND(TO_DATE('15/03/2024 12:00:00', 'DD/MM/YYYY HH24:MI:SS')) FROM DUAL", "16/03/2024 00:00:00");
        row("round date to month", "SELECT ROUND(TO_DATE('16/03/2024'), 'MM') FROM DUAL", "01/04/2024 00:00:00");
        row("add_months to a shorter month", "SELECT ADD_MONTHS(TO_DATE('31/01/2024'), 1) FROM DUAL", "29/02/2024 00:00:00");
        row("add_months from a last day", "SELECT ADD_MONTHS(TO_DATE('30/04/2024'), 1) FROM DUAL", "31/05/2024 00:00:00");
        row("add_months back a year", "SELECT ADD_MONTHS(TO_DATE('29/02/2024 08:30:00', 'DD/MM/YYYY HH24:MI:SS'), -12) FROM DUAL",
            "28/02/2023 08:30:00");
        row("last_day", "SELECT LAST_DAY(TO_DATE('10/02/2024 07:00:00', 'DD/MM/YYYY HH24:MI:SS')) FROM DUAL", "29/02/2024 07:00:00");
        row("months_between last days", "SELECT MONTHS_BETWEEN(TO_DATE('31/03/2024'), TO_DATE('29/02/2024')) FROM DUAL", "1");
        row("months_between in 31-day months", "SELECT TO_CHAR(ROUND(MONTHS_BETWEEN(TO_DATE('15/03/2024'), TO_DATE('01/03/2024')), 4)) FROM DUAL",
            ".4516");

        // Numbers: exact division, zero divisor, decimal rounding, text converted.
        row("division of whole numbers", "SELECT 7 / 2 FROM DUAL", "3.5");
        row("an hour as a fraction", "SELECT 1/24*24 FROM DUAL", "1");
        row("division by a column", "SELECT (SELECT COUNT(*) FROM DUAL) / 4 FROM DUAL", "0.25");
        row("division by zero", "SELECT 1/0 FROM DUAL", "ORA-01476: divisor is equal to zero");
        row("division by a zero expression", "SELECT 5 / (2 - 2) FROM DUAL", "ORA-01476: divisor is equal to zero");
        row("division by null", "SELECT 1 / NULL FROM DUAL", "<null>");
        row("text equal to a number", "SELECT 1 FROM DUAL WHERE '10' = 10", "1");
        row("number equal to a text", "SELECT 1 FROM DUAL WHERE 10.0 = ' 10 '", "1");
        row("text that is no number", "SELECT 1 FROM DUAL WHERE 'abc' = 10", "ORA-01722: invalid number");
        row("parameter bound as text", "SELECT 'filtro' FROM DUAL WHERE (:filtrarProcedencia = 0 OR 1 = 2)", "filtro",
            {{QStringLiteral("filtrarProcedencia"), QStringLiteral("0")}});
        row("text plus a number", "SELECT '5' + 1 FROM DUAL", "6");
        row("word plus a number", "SELECT 'x' + 1 FROM DUAL", "ORA-01722: invalid number");
        row("to_number", "SELECT TO_NUMBER('12.50') + 1 FROM DUAL", "13.5");
        row("to_number of a word", "SELECT TO_NUMBER('doze') FROM DUAL", "ORA-01722: invalid number");
        row("round half away from zero", "SELECT ROUND(2.5) || '/' || ROUND(-2.5) FROM DUAL", "3/-3");
        row("round decimals", "SELECT ROUND(1.005, 2) || '/' || ROUND(1234.5678, -2) FROM DUAL", "1.01/1200");
        row("trunc number", "SELECT TRUNC(-7.9) || '/' || TRUNC(7.256, 2) || '/' || TRUNC(0.29, 2) FROM DUAL", "-7/7.25/.29");
        row("greatest of numbers", "SELECT GREATEST(1, 3, 2) || '/' || LEAST(2, '1', 3) FROM DUAL", "3/1");
        row("greatest of texts", "SELECT GREATEST('a', 'c', 'b') FROM DUAL", "c");
        row("greatest with null", "SELECT GREATEST(1, NULL) FROM DUAL", "<null>");
        row("greatest converts to the first's type", "SELECT GREATEST(1, 'x') FROM DUAL", "ORA-01722: invalid number");

        // Numbers written as text.
        row("long whole number", "SELECT 'n=' || (1234567890123456 * 1.0) FROM DUAL", "n=1234567890123456");
        row("fraction without leading zero", "SELECT 'n=' || 0.5 || ' ' || -0.5 FROM DUAL", "n=.5 -.5");
        row("large number without exponent", "SELECT 'n=' || 1e20 FROM DUAL", "n=100000000000000000000");
        row("small number without exponent", "SELECT 'n=' || 0.000001 FROM DUAL", "n=.000001");
        row("concat number", "SELECT '( ' || 5 || ' )' || 2.50 FROM DUAL", "( 5 )2.5");
        row("exact quotient as text", "SELECT TO_CHAR(6 / 2) || '|' || 6 / 2 FROM DUAL", "3|3");
        row("to_char integer", "SELECT TO_CHAR(12) FROM DUAL", "12");
        row("to_char fraction", "SELECT TO_CHAR(0.5) FROM DUAL", ".5");
        row("to_char format", "SELECT TO_CHAR(1234.5, 'FM9G990D00') FROM DUAL", "1,234.50");
        row("to_char leading zero", "SELECT TO_CHAR(0.5, 'FM990D00') FROM DUAL", "0.50");
        row("to_char padded", "SELECT '[' || TO_CHAR(-42, '9990') || ']' FROM DUAL", "[  -42]");
        row("to_char overflow", "SELECT TO_CHAR(12345, '999') FROM DUAL", "####");
        row("to_char date", "SELECT TO_CHAR(TO_DATE('05/03/2024 10:20:30', 'dd/mm/yyyy hh24:mi:ss'), 'DD/MM/YYYY HH24:MI') FROM DUAL",
            "05/03/2024 10:20");
        row("to_char date session format", "SELECT TO_CHAR(TO_DATE('5/3/2024')) FROM DUAL", "05/03/2024");
        row("invalid date", "SELECT TO_DATE('31/02/2024') FROM DUAL", "ORA-01858");

        // Texts: '' is NULL, || skips NULL, SUBSTR from 0, case-sensitive LIKE, accents.
        row("concat skips null", "SELECT 'a' || NULL || 'b' FROM DUAL", "ab");
        row("concat of nulls", "SELECT NULL || NULL FROM DUAL", "<null>");
        row("minus binds to its number before ||", "SELECT -1 || 'x' FROM DUAL", "-1x");
        row("signed product before ||", "SELECT - 2 * 3 || 'x' FROM DUAL", "-6x");
        row("|| and + group left", "SELECT 1 + 2 || 'x' FROM DUAL", "3x");
        row("+ after || converts the text", "SELECT 'a' || 1 + 2 FROM DUAL", "ORA-01722: invalid number");
        row("empty literal is null", "SELECT CASE WHEN '' IS NULL THEN 'nulo' ELSE 'texto' END FROM DUAL", "nulo");
        row("empty literal before AS", "SELECT ''AS X FROM DUAL", "<null>");
        row("empty literal between words", "SELECT CASE WHEN 1 = 1 THEN''ELSE'b' END FROM DUAL", "<null>");
        row("concat right after WHERE", "SELECT 1 FROM DUAL WHERE'a'||'b'='ab'", "1");
        row("double slash", "SELECT 1//2 X FROM DUAL WHERE 1 = 0", "ORA-00936: missing expression");
        row("substr from 0", "SELECT SUBSTR('abcdef', 0, 3) FROM DUAL", "abc");
        row("substr from the end", "SELECT SUBSTR('abcdef', -2) FROM DUAL", "ef");
        row("substr past the end", "SELECT SUBSTR('abc', 5) FROM DUAL", "<null>");
        row("substr of a number", "SELECT SUBSTR(12345, 2, 2) FROM DUAL", "23");
        row("substr with fractions", "SELECT SUBSTR('abcdef', 7 / 2, 5 / 2) FROM DUAL", "cd");
        row("like is case-sensitive", "SELECT CASE WHEN 'Abc' LIKE 'a%' THEN 1 ELSE 0 END FROM DUAL", "0");
        row("like matches case", "SELECT CASE WHEN 'Abc' LIKE 'A%' THEN 1 ELSE 0 END FROM DUAL", "1");
        row("upper accents", "SELECT UPPER('maturação é') FROM DUAL", "MATURAÇÃO É");
        row("lower accents", "SELECT LOWER('CÂMARA ÇÃ') FROM DUAL", "câmara çã");
        row("trim", "SELECT '[' || TRIM('  a b  ') || ']' FROM DUAL", "[a b]");
        row("trim to nothing", "SELECT TRIM('   ') FROM DUAL", "<null>");
        row("replace with empty text removes", "SELECT REPLACE('a-b-c', '-', '') FROM DUAL", "abc");
        row("replace without replacement", "SELECT REPLACE('abc', 'b') FROM DUAL", "ac");
        row("replace to nothing", "SELECT REPLACE('aa', 'a') FROM DUAL", "<null>");
        row("instr", "SELECT INSTR('banana', 'an') || '/' || INSTR('banana', 'an', 1, 2) || '/' || INSTR('banana', 'x') FROM DUAL", "2/4/0");
        row("instr from the end", "SELECT INSTR('banana', 'an', -1) || '/' || INSTR('banana', 'an', -3, 2) FROM DUAL", "4/2");
        row("instr occurrence 0", "SELECT INSTR('banana', 'a', 1, 0) FROM DUAL", "ORA-01428");
        row("lpad", "SELECT LPAD('7', 3, '0') || '/' || LPAD('abcd', 2) || '/' || RPAD('ab', 5, '*') FROM DUAL", "007/ab/ab***");
        row("lpad with blanks", "SELECT '[' || LPAD('x', 3) || ']' FROM DUAL", "[  x]");
        row("lpad to nothing", "SELECT LPAD('x', 0) FROM DUAL", "<null>");

        // Functions of choice and NULL.
        row("nvl", "SELECT NVL(NULL, 'x') FROM DUAL", "x");
        row("nvl2", "SELECT NVL2(1, 'a', 'b') || NVL2(NULL, 'a', 'b') FROM DUAL", "ab");
        row("coalesce", "SELECT COALESCE(NULL, '', 'x', 'y') FROM DUAL", "x");
        row("decode match", "SELECT DECODE(2, 1, 'um', 2, 'dois', 'outro') FROM DUAL", "dois");
        row("decode null matches null", "SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL", "nulo");
        row("decode without default", "SELECT DECODE(3, 1, 'um') FROM DUAL", "<null>");
        row("simple case", "SELECT CASE 2 WHEN 1 THEN 'um' WHEN 2 THEN 'dois' END FROM DUAL", "dois");
        row("case without match", "SELECT CASE WHEN 1 = 2 THEN 'x' END FROM DUAL", "<null>");
        row("user", "SELECT USER FROM DUAL", "DEMO");

        // Sorting: NULL is the greatest value.
        row("nulls last going up", "SELECT X " + x + " ORDER BY X", "a;b;c;<null>");
        row("nulls first going down", "SELECT X " + x + " ORDER BY X DESC", "<null>;c;b;a");
        row("nulls as asked", "SELECT X " + x + " ORDER BY X NULLS FIRST", "<null>;a;b;c");

        // ROWNUM and LISTAGG.
        row("rownum top-n", "SELECT X FROM (SELECT X " + x + " ORDER BY X) WHERE ROWNUM <= 2", "a;b");
        row("rownum below n", "SELECT X FROM (SELECT X " + x + " ORDER BY X) WHERE X IS NOT NULL AND ROWNUM < 2", "a");
        row("rownum bound as a parameter", "SELECT X FROM (SELECT X " + x + " ORDER BY X) WHERE ROWNUM <= :n", "a;b;c",
            {{QStringLiteral("n"), 3}});
        row("rownum bound before another parameter",
            "SELECT X FROM (SELECT X " + x + " ORDER BY X) WHERE ROWNUM <= :n AND X > :m", "b",
            {{QStringLiteral("n"), 1}, {QStringLiteral("m"), QStringLiteral("a")}});
        row("rownum = 1", "SELECT X FROM (SELECT X " + x + " ORDER BY X DESC) WHERE ROWNUM = 1", "<null>");
        row("rownum <= 0", "SELECT X " + x + " WHERE ROWNUM <= 0", "");
        row("rownum as a column", "SELECT ROWNUM, X FROM (SELECT X " + x + " WHERE X IS NOT NULL ORDER BY X DESC)", "1|c;2|b;3|a");
        row("rownum in a subquery of a condition",
            "SELECT C.NUMERO_CAMARA FROM KORVA_MAT.CAMARA C WHERE C.ID_CAMARA IN "
            "(SELECT C2.ID_CAMARA FROM KORVA_MAT.CAMARA C2 WHERE C2.ATIVO = 0 AND ROWNUM <= 1)",
            "12");
        row("rownum as a column of a subquery in a condition", "SELECT 'x' FROM DUAL WHERE 1 = (SELECT ROWNUM FROM DUAL)", "x");
        row("rownum with order by in the same query", "SELECT X " + x + " WHERE ROWNUM <= 2 ORDER BY X", "refused: ROWNUM");
        row("rownum > n", "SELECT X " + x + " WHERE ROWNUM > 1", "refused: ROWNUM");
        row("listagg", "SELECT LISTAGG(X, ',') WITHIN GROUP (ORDER BY X) " + x, "a,b,c");
        row("listagg descending", "SELECT LISTAGG(X, '; ') WITHIN GROUP (ORDER BY X DESC) " + x, "c; b; a");
        row("listagg by another key",
            "SELECT LISTAGG(C.DESCRICAO, ',') WITHIN GROUP (ORDER BY C.NUMERO_CAMARA DESC) FROM KORVA_MAT.CAMARA C",
            "câmara doze,Câmara Nove");
        row("listagg per group",
            "SELECT C.ATIVO, LISTAGG(C.NUMERO_CAMARA, ',') WITHIN GROUP (ORDER BY C.NUMERO_CAMARA) FROM KORVA_MAT.CAMARA C "
            "GROUP BY C.ATIVO ORDER BY C.ATIVO",
            "0|12;1|9");
        row("wm_concat", "SELECT LENGTH(WM_CONCAT(X)) " + x, "5");

        // Statements Oracle refuses.
        row("on naming an earlier table",
            "SELECT 1 FROM KORVA_PEC.REGISTRO_ABATE R, KORVA_PEC.LOTE_ABATE L LEFT JOIN KORVA_PEC.DIA D ON D.ID_DIA = R.ID_DIA",
            "ORA-00904: \"R\".\"ID_DIA\": invalid identifier");
        row("on naming its own tables",
            "SELECT 1 FROM KORVA_PEC.LOTE_ABATE L, KORVA_PEC.REGISTRO_ABATE R LEFT JOIN KORVA_PEC.DIA D ON D.ID_DIA = R.ID_DIA "
            "WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE",
            "");
        row("column not grouped",
            "SELECT C.NUMERO_CAMARA, C.DESCRICAO, COUNT(*) FROM KORVA_MAT.CAMARA C GROUP BY C.NUMERO_CAMARA",
            "ORA-00979: not a GROUP BY expression");
        row("grouped columns and expressions",
            "SELECT C.NUMERO_CAMARA + 1, NUMERO_CAMARA, COUNT(*), MAX(C.DESCRICAO) FROM KORVA_MAT.CAMARA C "
            "GROUP BY C.NUMERO_CAMARA + 1, C.NUMERO_CAMARA ORDER BY 2",
            "10|9|1|Câmara Nove;13|12|1|câmara doze");
        row("aggregate beside a column", "SELECT C.NUMERO_CAMARA, COUNT(*) FROM KORVA_MAT.CAMARA C",
            "ORA-00937: not a single-group group function");
        row("distinct sorted by what it does not select",
            "SELECT DISTINCT L.SEQUENCIA FROM KORVA_PEC.LOTE_ABATE L ORDER BY L.ID_LOTE_ABATE",
            "ORA-01791: not a SELECTed expression");
        row("distinct sorted by a selected column",
            "SELECT DISTINCT T.SEQ_LOTE FROM (SELECT L.SEQUENCIA SEQ_LOTE FROM KORVA_PEC.LOTE_ABATE L) T ORDER BY T.SEQ_LOTE", "");
        row("distinct sorted by an alias", "SELECT DISTINCT C.ATIVO A FROM KORVA_MAT.CAMARA C ORDER BY A DESC", "1;0");
        row("alias in where", "SELECT L.SEQUENCIA SEQ_LOTE FROM KORVA_PEC.LOTE_ABATE L WHERE SEQ_LOTE = 6",
            "ORA-00904: \"SEQ_LOTE\": invalid identifier");
        row("alias in group by", "SELECT C.ATIVO SITUACAO, COUNT(*) FROM KORVA_MAT.CAMARA C GROUP BY SITUACAO",
            "ORA-00904: \"SITUACAO\": invalid identifier");
        row("alias that is also a column", "SELECT C.CODIGO_CAMARA NUMERO_CAMARA FROM KORVA_MAT.CAMARA C WHERE NUMERO_CAMARA = 9",
            "109");
        row("subquery value with two rows",
            "SELECT (SELECT C.CODIGO_CAMARA FROM KORVA_MAT.CAMARA C WHERE C.NUMERO_CAMARA IN (9, 12)) FROM DUAL",
            "ORA-01427: single-row subquery returns more than one row");
        row("subquery value with one row",
            "SELECT (SELECT C.CODIGO_CAMARA FROM KORVA_MAT.CAMARA C WHERE C.NUMERO_CAMARA = 9) FROM DUAL", "109");
        row("subquery value with no row",
            "SELECT NVL((SELECT C.CODIGO_CAMARA FROM KORVA_MAT.CAMARA C WHERE C.NUMERO_CAMARA = 1), 0) FROM DUAL", "0");
        row("unknown column", "SELECT NOPE FROM DUAL", "ORA-00904: \"NOPE\": invalid identifier");
        row("unknown table", "SELECT 1 FROM KORVA_MAT.NAO_EXISTE", "ORA-00942: table or view does not exist");
        row("unknown function", "SELECT NAO_EXISTE(1) FROM DUAL", "ORA-00904: \"NAO_EXISTE\": invalid identifier");
    }

    void statement()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        Query q(connection.get());
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            Param& p = q.paramByName(it.key());
            if (it->metaType().id() == QMetaType::QDate) p.setAsDate(it->toDate());
            else if (it->metaType().id() == QMetaType::Int) p.setAsInteger(it->toInt());
            else p.setAsString(it->toString());
        }
        const bool wantsError = expected.startsWith(QLatin1String("ORA-")) || expected.startsWith(QLatin1String("refused: "));
        try {
            q.open();
        } catch (const DatabaseError& e) {
            QVERIFY2(wantsError, qPrintable(e.message()));
            if (expected.startsWith(QLatin1String("refused: ")))
                QVERIFY2(e.message().contains(expected.mid(9)), qPrintable(e.message()));
            else
                QVERIFY2(e.message().startsWith(expected), qPrintable(e.message()));
            return;
        }
        QVERIFY2(!wantsError, qPrintable(QStringLiteral("no error; rows: ") + resultText(q)));
        QCOMPARE(resultText(q), expected);
    }
};

QTEST_GUILESS_MAIN(TestOracleConformance)
#include "tst_oracle_conformance.moc"
