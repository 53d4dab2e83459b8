// The Oracle-to-SQLite rewrite as statement in / statement out, and the
// parameter scan that feeds Qt normalised placeholders.
#include "DatabaseError.h"
#include "OracleRewrite.h"
#include "Placeholders.h"
#include "QueryBlocks.h"
#include "SqlTokenizer.h"

#include <QTest>

using namespace data;
using namespace data::sql;
using namespace embedded::engine;

// Pins the exact text the rewrite produces, the errors it raises and the parameter names and
// placeholders found in a statement. Table-driven tests come in pairs: a slot ending in _data
// fills named rows, and the slot it is named after runs once for each row, fetching the columns by
// name and type, so both must change together. Results are compared as whole strings, spacing and
// comments included. The routine catalog is shared by the rewriting tests; its entries flagged
// true are the ones called from BEGIN ... END rows, the others appear inside expressions. No
// session or server is needed, and refusals arrive as DatabaseError.
class TestRewrite : public QObject {
    Q_OBJECT
    RoutineCatalog routines{
        {QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"), false},
        {QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), true},
        {QStringLiteral("KORVA.SET_NLS_PARAMETERS"), true},
        {QStringLiteral("KORVA.PERMISSAO_EMPRESA"), false},
        {QStringLiteral("KORVA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE"), false},
    };

private slots:
    // Rows that put a character with a meaning of its own where it must count as plain text, or
    // leave a token unfinished.
    void tokenizerKeepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("sql");
        // The doubled quote is one quote inside the text, so the literal runs on past it and the
        // two dashes open no comment.
        QTest::newRow("literal with quote") << QStringLiteral("select 'it''s -- not a comment' from dual");
        QTest::newRow("comments") << QStringLiteral("select /*PRG# 8425*/ a -- :x\n from t /* :y */");
        // With no closing quote the remaining text must still come back as it was, without a quote
        // added to end it.
        QTest::newRow("unterminated") << QStringLiteral("select 'abc");
        QTest::newRow("accents") << QStringLiteral("select \"Descrição\", 'MATURAÇÃO' from t");
    }
    // Splits and glues back. The other tests compare whole statements, so a tokenizer that lost a
    // blank or a comment would break many of them at once; here the cause shows directly.
    void tokenizerKeepsEveryCharacter()
    {
        QFETCH(QString, sql);
        QCOMPARE(join(tokenize(sql)), sql);
    }

    // Each SELECT's block: its text up to where it ends, and the clauses
    // found at its own bracket depth.
    void queryBlocksSeeTheirOwnDepth_data()
    {
        QTest::addColumn<QString>("sql");
        // An expected block is its text, a bar, then the words for what was found in it, always in
        // the order distinct, compound, from, where, group, having, order.
        QTest::addColumn<QStringList>("blocks");
        // Blocks are listed in the order their SELECTs appear, so the outer one comes first. The
        // inner GROUP BY counts for the inner block alone: the outer list has no "group".
        QTest::newRow("subquery in FROM")
            << QStringLiteral("SELECT a FROM (SELECT b FROM t GROUP BY b) x WHERE c = 1 ORDER BY a")
            << QStringList{QStringLiteral("SELECT a FROM (SELECT b FROM t GROUP BY b) x WHERE c = 1 ORDER BY a|from where order"),
                           QStringLiteral("SELECT b FROM t GROUP BY b|from group")};
        // Both blocks count as compound, the bracketed one too. The closing ORDER BY sorts the
        // united rows, so it lies outside either block's text and neither carries "order".
        QTest::newRow("compound with brackets")
            << QStringLiteral("SELECT a FROM t UNION (SELECT b FROM u) ORDER BY 1")
            << QStringList{QStringLiteral("SELECT a FROM t|compound from"), QStringLiteral("SELECT b FROM u|compound from")};
        // GROUP opens a clause only together with BY; here it is a column name. The semicolon ends
        // the first block, and HAVING is found even with no GROUP BY before it.
        QTest::newRow("GROUP without BY, two statements")
            << QStringLiteral("SELECT group FROM t; SELECT 1 FROM dual HAVING x")
            << QStringList{QStringLiteral("SELECT group FROM t|from"), QStringLiteral("SELECT 1 FROM dual HAVING x|from having")};
        // The brackets around b open and close inside the subquery and must not end its block. The
        // outer GROUP BY and HAVING come after it and still belong to the outer block.
        QTest::newRow("subquery in WHERE")
            << QStringLiteral("SELECT DISTINCT a FROM t WHERE a IN (SELECT b FROM u WHERE (b) > 0) GROUP BY a HAVING 1 = 1")
            << QStringList{QStringLiteral("SELECT DISTINCT a FROM t WHERE a IN (SELECT b FROM u WHERE (b) > 0) GROUP BY a HAVING 1 = 1"
                                          "|distinct from where group having"),
                           QStringLiteral("SELECT b FROM u WHERE (b) > 0|from where")};
        // With the bracket never closed, both blocks run to the end of the text.
        QTest::newRow("unclosed bracket") << QStringLiteral("SELECT a FROM (SELECT b FROM t")
                                          << QStringList{QStringLiteral("SELECT a FROM (SELECT b FROM t|from"),
                                                         QStringLiteral("SELECT b FROM t|from")};
    }
    // Turns each block back into the "text|words" form of the rows, then compares the whole lists,
    // so a missing, extra or reordered block fails as well.
    void queryBlocksSeeTheirOwnDepth()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, blocks);
        const Tokens t = tokenize(sql);
        QStringList found;
        for (const QueryBlock& b : queryBlocks(t)) {
            QStringList flags;
            if (b.distinct) flags << QStringLiteral("distinct");
            if (b.compound) flags << QStringLiteral("compound");
            // The order of this array is the order of the clause words in the expected strings; it
            // does not follow the positions in the statement.
            const std::pair<const char*, int> clauses[] = {
                {"from", b.from}, {"where", b.where}, {"group", b.groupBy}, {"having", b.having}, {"order", b.orderBy}};
            // A negative position means the block has no such clause. Zero or more is a token
            // index.
            for (const auto& [name, at] : clauses)
                if (at >= 0) flags << QString::fromLatin1(name);
            // The select and end positions index the token list, with end one past the block's
            // last token.
            const Tokens text(t.begin() + b.select, t.begin() + b.end);
            // Trimmed, so the rows do not depend on whether the blank before UNION or a bracket
            // counts as part of the block.
            found << join(text).trimmed() + u'|' + flags.join(u' ');
        }
        QCOMPARE(found, blocks);
    }

    // Each row is a statement as Oracle takes it and the exact text expected for SQLite. Blanks
    // the rewrite leaves behind, such as one before a closing bracket, are part of the
    // expectation.
    void rewrite_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Oracle folds unquoted names to upper case; a quoted one such as "Destino" keeps its
        // case, since that is the name the result column carries.
        QTest::newRow("identifiers upper, quoted kept")
            << QStringLiteral("select d.ativo, d.sigla \"Destino\" from korva_pec.destino_abate d")
            << QStringLiteral("SELECT D.ATIVO, D.SIGLA \"Destino\" FROM KORVA_PEC.DESTINO_ABATE D");
        QTest::newRow("literals and comments untouched")
            << QStringLiteral("select /*PRG# 8425*/ 'abc d' x -- lower\nfrom t")
            << QStringLiteral("SELECT /*PRG# 8425*/ 'abc d' X -- lower\nFROM T");
        // The two spellings of the parameter stay as they are. Matching them without regard to
        // case is the work of scanParameters, tested further down.
        QTest::newRow("parameters untouched")
            << QStringLiteral("select a from t where b = :Chave and c = :chave")
            << QStringLiteral("SELECT A FROM T WHERE B = :Chave AND C = :chave");
        // SQLite has no packages and needs brackets to call a function, so the dotted name becomes
        // one word joined by double underscores, followed by an empty argument list.
        QTest::newRow("package function without parentheses")
            << QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA")
            << QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA__PKG_KORVA__GET_EMPRESA()");
        // The catalog holds upper-case names, so Get_Empresa is found only if the lookup ignores
        // case. A call that already has arguments keeps its brackets and the blank inside them.
        QTest::newRow("package function mixed case with arguments")
            << QStringLiteral("select decode(l.codigo_empresa, KORVA.PKG_KORVA.Get_Empresa, 1, 2) campo_ordem from x l "
                              "where KORVA.PERMISSAO_EMPRESA( e.codigo_empresa) = 1")
            << QStringLiteral("SELECT DECODE(L.CODIGO_EMPRESA, KORVA__PKG_KORVA__GET_EMPRESA(), 1, 2) CAMPO_ORDEM FROM X L "
                              "WHERE KORVA__PERMISSAO_EMPRESA( E.CODIGO_EMPRESA) = 1");
        // SQLite divides integers to an integer, 1/2 giving 0 where Oracle gives 0.5, hence the
        // factor 1.0 before the sign. A divisor of zero gives NULL in SQLite and an error in
        // Oracle, so C goes through ORA_DIVISOR; the literals 2 and 4 need no check.
        QTest::newRow("division is exact, a divisor checked for zero")
            << QStringLiteral("select a/2, (b + 1) / c / 4 from t /* a/b */")
            << QStringLiteral("SELECT A* 1.0 /2, (ORA_ADD(B, 1)) * 1.0 / ORA_DIVISOR(C) * 1.0 / 4 FROM T /* a/b */");
        // Oracle puts NULLs last when ascending and first when descending, SQLite the reverse, so
        // the order is spelled out for each key. The comma inside f(c, d) does not start a new
        // key, and an explicit NULLS FIRST is kept.
        QTest::newRow("null order as Oracle's")
            << QStringLiteral("select a from (select a from t order by b desc, f(c, d)) x order by a, 2 asc, c nulls first")
            << QStringLiteral("SELECT A FROM (SELECT A FROM T ORDER BY B DESC NULLS FIRST, F(C, D) NULLS LAST) X ORDER BY A NULLS LAST, 2 ASC NULLS LAST, C NULLS FIRST");
        // The last sort key ends at FOR, so NULLS LAST goes before FOR UPDATE and not at the end
        // of the statement.
        QTest::newRow("null order in a window and before FOR UPDATE")
            << QStringLiteral("select count(1) over (partition by a order by b) n from t order by n for update")
            << QStringLiteral("SELECT COUNT(1) OVER (PARTITION BY A ORDER BY B NULLS LAST) N FROM T ORDER BY N NULLS LAST FOR UPDATE");
        // Products and quotients bind tighter than ||, so each is one whole argument: with b = 8
        // and c = 3 the last one is 8 * 1.0 / 4 * 3, that is 6.
        QTest::newRow("concat around products and quotients")
            << QStringLiteral("select 2 * a.x || '/' || b / 4 * c from t")
            << QStringLiteral("SELECT ORA_CONCAT(2 * A.X, '/', B * 1.0 / 4 * C) FROM T");
        // Oracle writes both without brackets; as bare words SQLite would look for columns of
        // those names.
        QTest::newRow("sysdate and user")
            << QStringLiteral("SELECT SYSDATE \"Data\", TRIM(USER) USUARIO FROM DUAL")
            << QStringLiteral("SELECT ORA_SYSDATE() \"Data\", TRIM(ORA_USER()) USUARIO FROM DUAL");
        // The qualifier shows that USER is a column here, so it must not become a call as in the
        // row above.
        QTest::newRow("column named like a keyword function stays when qualified")
            << QStringLiteral("select t.user from t")
            << QStringLiteral("SELECT T.USER FROM T");
        // Oracle allows DELETE without FROM and SQLite does not. The next row makes sure a FROM
        // already there is not doubled.
        QTest::newRow("delete without from")
            << QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave")
            << QStringLiteral("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = :Chave");
        QTest::newRow("delete with from")
            << QStringLiteral("delete from t where a = 1")
            << QStringLiteral("DELETE FROM T WHERE A = 1");
        // SQLite has no procedural blocks, so a block with a single call becomes a SELECT that
        // runs the routine as a function.
        QTest::newRow("block with arguments")
            << QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;")
            << QStringLiteral("SELECT KORVA__PKG_KORVA__SET_EMPRESA(:empresa)");
        QTest::newRow("block without arguments")
            << QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;")
            << QStringLiteral("SELECT KORVA__SET_NLS_PARAMETERS()");
        // Oracle treats an empty text as NULL. Four quotes in a row are not empty: they are a text
        // holding one quote, and must stay.
        QTest::newRow("empty literal is NULL")
            << QStringLiteral("select nvl(a, '') from t where b = ''''")
            << QStringLiteral("SELECT IFNULL(A, NULL) FROM T WHERE B = ''''");
        // A chain becomes one call with all its operands. SQLite's || gives NULL as soon as one
        // operand is NULL, whereas Oracle reads a NULL there as empty text: with no sequencia the
        // two brackets must still appear.
        QTest::newRow("concat chain")
            << QStringLiteral("select '( '||l.sequencia||' )'||korva_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate) x from l")
            << QStringLiteral("SELECT ORA_CONCAT('( ', L.SEQUENCIA, ' )', KORVA_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE)) X FROM L");
        // A bracketed chain is an operand of its own: it gets its own call inside its brackets and
        // is not merged with what surrounds them.
        QTest::newRow("concat around function and parentheses")
            << QStringLiteral("select TO_CHAR(LP.ID) || ' - ' || LP.DESCRICAO D, NVL(a,(b || '-' || c)) from t")
            << QStringLiteral("SELECT ORA_CONCAT(TO_CHAR(LP.ID), ' - ', LP.DESCRICAO) D, NVL(A,(ORA_CONCAT(B, '-', C))) FROM T");
        // CASE ... END counts as one operand of the outer chain, while the chain in its THEN
        // branch is rewritten separately.
        QTest::newRow("concat with case")
            << QStringLiteral("select 'S - '|| CASE WHEN a IS NULL THEN b||'x' ELSE c END s from t")
            << QStringLiteral("SELECT ORA_CONCAT('S - ', CASE WHEN A IS NULL THEN ORA_CONCAT(B, 'x') ELSE C END) S FROM T");
        QTest::newRow("concat with parameter and number")
            << QStringLiteral("select :p || 1 || \"Código\" from t")
            << QStringLiteral("SELECT ORA_CONCAT(:p, 1, \"Código\") FROM T");
        // The OVER part belongs to the count before it, so operands must be cut after its bracket.
        // These counts also stay, unlike a count that is a select item by itself.
        QTest::newRow("concat around a window function")
            << QStringLiteral("select 'n=' || count(1) over() || count(1) over (partition by a) from t")
            << QStringLiteral("SELECT ORA_CONCAT('n=', COUNT(1) OVER(), COUNT(1) OVER (PARTITION BY A)) FROM T");
        QTest::newRow("window function on the left of concat")
            << QStringLiteral("select count(1) over() || 'x' from t")
            << QStringLiteral("SELECT ORA_CONCAT(COUNT(1) OVER(), 'x') FROM T");
        // The column is handed over along with the text, because the statement alone does not tell
        // whether it holds dates. The text may stand on either side of the comparison, and day and
        // month may have one digit.
        QTest::newRow("date text compared with a column")
            << QStringLiteral("select 1 from h where H.DATA_ABATE  =  '05/03/2026' and '5/3/2026' <= h.data")
            << QStringLiteral("SELECT 1 FROM H WHERE H.DATA_ABATE  =  ORA_IMPLICIT_DATE(H.DATA_ABATE, '05/03/2026') "
                              "AND ORA_IMPLICIT_DATE(H.DATA, '5/3/2026') <= H.DATA");
        // A year of two digits, a text that is no date, an argument of TO_DATE and a comparison
        // with a function call are not taken for date texts.
        QTest::newRow("other texts and TO_DATE untouched")
            << QStringLiteral("select 1 from h where a = '5/3/26' and b = 'abc' and c = TO_DATE('05/03/2026') and f(x) = '05/03/2026'")
            << QStringLiteral("SELECT 1 FROM H WHERE A = '5/3/26' AND B = 'abc' AND C = TO_DATE('05/03/2026') AND F(X) = '05/03/2026'");
        // SYSDATE and TO_DATE are known to give dates, so the text or parameter facing them is
        // converted at once. TRUNC(h.data) proves nothing, as TRUNC takes numbers too, so its text
        // stays.
        QTest::newRow("a date compared with a text reads it as a date; a column's type is the table's business")
            << QStringLiteral("select 1 from h where sysdate > '01/01/2024' and trunc(h.data) = '05/03/2026' and :d <= to_date(x) and h.n = '1'")
            << QStringLiteral("SELECT 1 FROM H WHERE ORA_SYSDATE() > TO_DATE('01/01/2024') AND TRUNC(H.DATA) = '05/03/2026' "
                              "AND TO_DATE(:d) <= TO_DATE(X) AND H.N = '1'");
        // SQLite wants AS before the alias of an updated table and an unqualified column after
        // SET, so c.descricao loses its prefix there while WHERE keeps it. Each value is wrapped
        // with its schema, table and column names.
        QTest::newRow("writes check each value; INSERT ... SELECT is left alone")
            << QStringLiteral("update korva_mat.camara c set c.descricao = :d, ativo = 1 where c.id_camara = 1; "
                              "insert into t (a) select 1 from dual")
            << QStringLiteral("UPDATE KORVA_MAT.CAMARA AS C SET DESCRICAO = ORA_COLUMN_VALUE('KORVA_MAT','CAMARA','DESCRICAO', :d), "
                              "ATIVO = ORA_COLUMN_VALUE('KORVA_MAT','CAMARA','ATIVO', 1) WHERE C.ID_CAMARA = 1; "
                              "INSERT INTO T (A) SELECT 1 FROM DUAL");
        // What follows the comma starts with a parameter, not a column, so the = inside the
        // bracket is a comparison. Taking it for an assignment would strip the prefix of C.ATIVO
        // and wrap the 1.
        QTest::newRow("a write's value checked only where the assignment names its column first")
            << QStringLiteral("update korva_mat.camara c set c.descricao = :d, :e (select c.ativo = 1)")
            << QStringLiteral("UPDATE KORVA_MAT.CAMARA AS C SET DESCRICAO = ORA_COLUMN_VALUE('KORVA_MAT','CAMARA','DESCRICAO', :d), "
                              ":e (SELECT C.ATIVO = 1)");
        // With PARTITION BY the count differs from group to group, so it cannot be replaced like a
        // count over the whole result.
        QTest::newRow("window function kept")
            << QStringLiteral("select count(1) over(partition by a) total_camara from t")
            << QStringLiteral("SELECT COUNT(1) OVER(PARTITION BY A) TOTAL_CAMARA FROM T");
        // A literal may touch the word before it, but the word NULL may not: without the added
        // blanks the text would read SELECTNULLFROM. After the = no blank is needed.
        QTest::newRow("no words fused where the rewrite meets a literal")
            << QStringLiteral("select''from dual where a='x'||b")
            << QStringLiteral("SELECT NULL FROM DUAL WHERE A=ORA_CONCAT('x', B)");
        // The call needs a blank before its name only; its closing bracket already separates it
        // from FROM.
        QTest::newRow("no word fused before a concat")
            << QStringLiteral("select'a'||'b'from dual")
            << QStringLiteral("SELECT ORA_CONCAT('a', 'b')FROM DUAL");
        QTest::newRow("no word fused before a date text")
            << QStringLiteral("select 1 from h where'05/03/2026'=h.data")
            << QStringLiteral("SELECT 1 FROM H WHERE ORA_IMPLICIT_DATE(H.DATA, '05/03/2026')=H.DATA");
        // The added condition follows from the first, so it removes no row. With b = 5 and a = 7
        // the id is 5 and the first alternative holds; with b NULL and a = 7 the second does. An
        // id of 7 with b = 5 is still turned away by the IFNULL.
        QTest::newRow("a join on NVL gains its implied alternatives")
            << QStringLiteral("select 1 from r join e on e.id = nvl(r.b, r.a) join c on c.id = e.c where r.d = 1")
            << QStringLiteral("SELECT 1 FROM R JOIN E ON E.ID = IFNULL(R.B, R.A) AND (R.B = E.ID OR R.A = E.ID) JOIN C ON C.ID = E.C WHERE R.D = 1");
        // The alternatives stand in brackets, because AND binds tighter than OR: without them the
        // second one would stand apart from the condition it belongs to.
        QTest::newRow("NVL alternatives after WHERE and AND, before OR and the end")
            << QStringLiteral("select 1 from r, e where e.id = nvl(r.b, a) or x = 1 and y = nvl(b, c)")
            << QStringLiteral("SELECT 1 FROM R, E WHERE E.ID = IFNULL(R.B, A) AND (R.B = E.ID OR A = E.ID) OR X = 1 AND Y = IFNULL(B, C) AND (B = Y OR C = Y)");
        // The outer count becomes NULL but keeps its alias, so the result still has the column
        // TOTAL. The inner one is ordinary data for the query around it and must be computed.
        QTest::newRow("a whole-result count filled in by the engine, in the outer query only")
            << QStringLiteral("select t.*, count(1) over() total from (select a, count(1) over () n from t) t")
            << QStringLiteral("SELECT T.*, NULL TOTAL FROM (SELECT A, COUNT(1) OVER () N FROM T) T");
        // In a UNION the count covers the rows of its own branch, not the whole result, so no
        // single number of result rows could stand in for it.
        QTest::newRow("a whole-result count left to SQLite")
            << QStringLiteral("select count(1) over () from t union all select 1 from u")
            << QStringLiteral("SELECT COUNT(1) OVER () FROM T UNION ALL SELECT 1 FROM U");
        // SQLite's IFNULL skips its second argument when the first is not NULL, which would hide a
        // failing TO_NUMBER. In the nested case only the inner second argument, c, is harmless, so
        // the inner NVL changes and the outer stays. -1, SYSDATE, three arguments and a qualified
        // name keep NVL as well.
        QTest::newRow("NVL as IFNULL only where its second argument can raise no error")
            << QStringLiteral("select nvl(a, to_number(b)), nvl(a, nvl(to_number(b), c)), nvl(a, -1), nvl(a, b, c), "
                              "nvl(a, sysdate), nvl(a, 'x'), nvl(a, :p), x.nvl(a, b) from t")
            << QStringLiteral("SELECT NVL(A, TO_NUMBER(B)), NVL(A, IFNULL(TO_NUMBER(B), C)), NVL(A, -1), NVL(A, B, C), "
                              "NVL(A, ORA_SYSDATE()), IFNULL(A, 'x'), IFNULL(A, :p), X.NVL(A, B) FROM T");
        // Alternatives added in the wrong place would lose rows. For NOT x = nvl(a, b) with x = 1,
        // a = 2, b = 3 the condition holds, yet neither alternative does; and with a = 5, y =
        // nvl(a, b) + 1 means 6, equal to neither argument.
        QTest::newRow("NVL left alone where it is not a whole condition")
            << QStringLiteral("select case when x = nvl(a, b) then 1 end from t where not x = nvl(a, b) and y = nvl(a, b) + 1 "
                              "and z = nvl(a, nvl(b, c)) and w = nvl(a, 0) and (v = nvl(a, b))")
            << QStringLiteral("SELECT CASE WHEN X = IFNULL(A, B) THEN 1 END FROM T WHERE NOT X = IFNULL(A, B) AND Y = ORA_ADD(IFNULL(A, B), 1) "
                              "AND Z = IFNULL(A, IFNULL(B, C)) AND W = IFNULL(A, 0) AND (V = IFNULL(A, B))");
        // In Oracle the three operators rank equally. With a = 5, b = 3, c = 4, d = 1 it computes
        // 5 - 3 = 2, joins '24' and adds -2, giving 22. SQLite joins first and would reach 5 - 34
        // - 2 = -31, so the nested calls fix the grouping. A leading minus is a sign, not a
        // subtraction.
        QTest::newRow("+, - and || group from the left")
            << QStringLiteral("select a - b || c + -d * 2, -1 || 'x' from t")
            << QStringLiteral("SELECT ORA_ADD(ORA_CONCAT(ORA_SUB(A, B), C), -D * 2), ORA_CONCAT(-1, 'x') FROM T");
        // ROWNUM counts the rows that pass the other conditions, which is what LIMIT does once x >
        // 1 alone is left in WHERE. The inner query has ordered the rows by then.
        QTest::newRow("ROWNUM bound becomes the LIMIT")
            << QStringLiteral("select x from (select x from t order by x) where rownum <= :n and x > 1")
            << QStringLiteral("SELECT X FROM (SELECT X FROM T ORDER BY X NULLS LAST) WHERE X > 1 LIMIT ORA_TOPN(:n, 0) ");
        // Oracle fails when a subquery used as a value returns two rows, while SQLite quietly
        // takes the first; ORA_SCALAR stands in for that check. MAX without GROUP BY gives exactly
        // one row, so it needs none.
        QTest::newRow("a subquery value is checked for one row, an aggregate one is not")
            << QStringLiteral("select (select c.x from c where c.id = t.id) a, (select max(c.x) from c) b from t")
            << QStringLiteral("SELECT (SELECT ORA_SCALAR(C.X) FROM C WHERE C.ID = T.ID) A, (SELECT MAX(C.X) FROM C) B FROM T");
        // SQLite ranks a text above any number when neither side is a column, so a parameter bound
        // as '0' would not equal 0. The parameter is converted on whichever side it stands; the
        // text facing the column t.a is left alone.
        QTest::newRow("text or parameter compared with a number")
            << QStringLiteral("select 1 from t where (:f = 0 or '1' <> t.a) and 2 < :g")
            << QStringLiteral("SELECT 1 FROM T WHERE (TO_NUMBER(:f) = 0 OR '1' <> T.A) AND 2 < TO_NUMBER(:g)");
        // All marked conditions on b move into ON. Left in WHERE, the BETWEEN would drop the rows
        // of a that have no match, since b.k is NULL there. Its AND belongs to the BETWEEN and
        // must not split the condition; c.z = a.z has no mark and stays.
        QTest::newRow("outer join mark")
            << QStringLiteral("select a.x, b.y from t1 a, t2 b, t3 c where a.x = b.x ( + ) and b.k(+) between 1 and 2 and c.z = a.z order by 1")
            << QStringLiteral("SELECT A.X, B.Y FROM T1 A LEFT JOIN T2 B ON A.X = B.X AND B.K BETWEEN 1 AND 2, T3 C WHERE C.Z = A.Z ORDER BY 1 NULLS LAST");
        // The marked table b is listed first but must stand right of LEFT JOIN, so a moves ahead
        // of it. The subquery's marks are resolved within its own FROM list.
        QTest::newRow("outer join mark: the outer table after its join, the marks of a subquery in it")
            << QStringLiteral("select 1 from b, a where (b.x(+) = a.x) and exists (select 1 from c, d where d.y(+) = c.y)")
            << QStringLiteral("SELECT 1 FROM A LEFT JOIN B ON B.X = A.X WHERE EXISTS (SELECT 1 FROM C LEFT JOIN D ON D.Y = C.Y ) ");
        // The join already written in the outer query is no obstacle, because the marks belong to
        // the subquery. There c.y = a.y refers to the outer row and stays in WHERE.
        QTest::newRow("outer join mark in a subquery of a query with ANSI joins")
            << QStringLiteral("select 1 from a left join b on b.x = a.x where exists (select 1 from c, d where c.x = d.x(+) and c.y = a.y)")
            << QStringLiteral("SELECT 1 FROM A LEFT JOIN B ON B.X = A.X WHERE EXISTS (SELECT 1 FROM C LEFT JOIN D ON C.X = D.X WHERE C.Y = A.Y )");
        // With a single table there is no other side to keep rows of, so the mark goes and the
        // condition remains an ordinary one.
        QTest::newRow("outer join mark on one table: nothing to join")
            << QStringLiteral("select 1 from dual where dummy(+) = 'X'") << QStringLiteral("SELECT 1 FROM DUAL WHERE DUMMY = 'X' ");
        // A mark is a bracketed plus with nothing else in the brackets, after a column. Inside a
        // comment or a quoted name the same characters are text.
        QTest::newRow("no outer join mark: a sign, a comment, a quoted name")
            << QStringLiteral("select \"(+)\" from a, b /* (+) */ where a.x = b.x and a.y = ( + 1)")
            << QStringLiteral("SELECT \"(+)\" FROM A, B /* (+) */ WHERE A.X = B.X AND A.Y = ( + 1)");
        // Branches of UNION ALL that differ only in NOT EXISTS / EXISTS, where the query orders or groups the rows.
        QTest::newRow("complementary branches read once, a differing item by the test")
            << QStringLiteral("select * from (select a, 1 k from t where x = 1 and not exists (select 1 from u where u.id = t.id) "
                              "union all select a, 2 k from t where x = 1 and exists (select 1 from u where u.id = t.id)) order by a")
            << QStringLiteral("SELECT * FROM (SELECT A, CASE WHEN EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID) THEN 2 ELSE 1 END K "
                              "FROM T WHERE X = 1 ) ORDER BY A NULLS LAST");
        // EXISTS is either true or false, never NULL, so each row of t is in exactly one branch.
        // With equal items the test decides nothing and disappears, while the shared BETWEEN stays
        // whole.
        QTest::newRow("complementary branches with the same items, BETWEEN kept")
            << QStringLiteral("select t.*, count(1) over() n from (select a, b from t where exists (select 1 from u where u.id = t.id) "
                              "and x between 1 and 2 union all select a, b from t where not exists (select 1 from u where u.id = t.id) "
                              "and x between 1 and 2) t order by a")
            << QStringLiteral("SELECT T.*, NULL N FROM (SELECT A, B FROM T WHERE X BETWEEN 1 AND 2 ) T ORDER BY A NULLS LAST");
        // Branches are merged pair by pair: the first two test u, the last two test v. Each pair
        // keeps its own CASE, and one UNION ALL remains between them.
        QTest::newRow("two pairs of complementary branches, grouped outside")
            << QStringLiteral("select a, sum(k) from (select a, 1 k from t where not exists (select 1 from u where u.id = t.id) "
                              "union all select a, 2 k from t where exists (select 1 from u where u.id = t.id) "
                              "union all select a, 3 k from t where not exists (select 1 from v where v.id = t.id) "
                              "union all select a, 4 k from t where exists (select 1 from v where v.id = t.id)) group by a")
            << QStringLiteral("SELECT A, SUM(K) FROM (SELECT A, CASE WHEN EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID) THEN 2 ELSE 1 END K FROM T  "
                              "UNION ALL SELECT A, CASE WHEN EXISTS (SELECT 1 FROM V WHERE V.ID = T.ID) THEN 4 ELSE 3 END K FROM T  ) GROUP BY A");
        // With c = 'EX' k is 1, with 'MI' it is 2. With c NULL both comparisons are NULL and
        // neither branch returns the row, so the added OR condition is needed to keep it out.
        QTest::newRow("branches split by = and <> read once, a row NULL for both in neither")
            << QStringLiteral("select * from (select a, 1 k from t where x = 1 and c = 'EX' "
                              "union all select a, 2 k from t where x = 1 and c <> 'EX') order by a")
            << QStringLiteral("SELECT * FROM (SELECT A, CASE WHEN C = 'EX' THEN 1 ELSE 2 END K FROM T WHERE X = 1 "
                              "AND (C = 'EX' OR C <> 'EX') ) ORDER BY A NULLS LAST");
        // For rows whose branches must stay separate. Names still go to upper case and sort keys
        // gain their NULLS LAST, so the expected text is not the input itself.
        const auto asWritten = [](const char* name, const char* in, const char* out) {
            QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(out);
        };
        // Read once, the rows of the two branches would come mixed instead of one branch after the
        // other, and no outer ORDER BY or GROUP BY makes that order irrelevant.
        asWritten("branches kept: nothing orders the rows",
                  "select * from (select a from t where not exists (select 1 from u where u.id = t.id) "
                  "union all select a from t where exists (select 1 from u where u.id = t.id))",
                  "SELECT * FROM (SELECT A FROM T WHERE NOT EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID) "
                  "UNION ALL SELECT A FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID))");
        // A value above 'EX', such as 'MI', is in neither branch, so the two conditions are not
        // each other's opposite.
        asWritten("branches kept: = against < is no split",
                  "select * from (select a from t where c = 'EX' union all select a from t where c < 'EX') order by a",
                  "SELECT * FROM (SELECT A FROM T WHERE C = 'EX' UNION ALL SELECT A FROM T WHERE C < 'EX') ORDER BY A NULLS LAST");
        // A row with c = 'EX' passes both conditions and has to appear twice; a single read would
        // return it once.
        asWritten("branches kept: = and <> of other operands",
                  "select * from (select a from t where c = 'EX' union all select a from t where c <> 'MI') order by a",
                  "SELECT * FROM (SELECT A FROM T WHERE C = 'EX' UNION ALL SELECT A FROM T WHERE C <> 'MI') ORDER BY A NULLS LAST");
        // UNION removes duplicates among the branches up to it, and the last branch is added after
        // that. Merging the last two would put the rows of the third under that removal too.
        asWritten("branches kept: UNION before them",
                  "select * from (select a from t where b = 1 union select a from t where not exists (select 1 from u where u.id = t.id) "
                  "union all select a from t where exists (select 1 from u where u.id = t.id)) order by a",
                  "SELECT * FROM (SELECT A FROM T WHERE B = 1 UNION SELECT A FROM T WHERE NOT EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID) "
                  "UNION ALL SELECT A FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID)) ORDER BY A NULLS LAST");
        // A row with x = 1 satisfies both branches whatever the subquery finds, so it is returned
        // twice and cannot be read once.
        asWritten("branches kept: OR at the top of WHERE",
                  "select * from (select a from t where x = 1 or not exists (select 1 from u where u.id = t.id) "
                  "union all select a from t where x = 1 or exists (select 1 from u where u.id = t.id)) order by a",
                  "SELECT * FROM (SELECT A FROM T WHERE X = 1 OR NOT EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID) "
                  "UNION ALL SELECT A FROM T WHERE X = 1 OR EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID)) ORDER BY A NULLS LAST");
        // The branches start from different rows, x = 1 and x = 2, so they share no common
        // condition to read by.
        asWritten("branches kept: another condition differs",
                  "select * from (select a from t where x = 1 and not exists (select 1 from u where u.id = t.id) "
                  "union all select a from t where x = 2 and exists (select 1 from u where u.id = t.id)) order by a",
                  "SELECT * FROM (SELECT A FROM T WHERE X = 1 AND NOT EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID) "
                  "UNION ALL SELECT A FROM T WHERE X = 2 AND EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID)) ORDER BY A NULLS LAST");
        // Each branch returns its own maximum: with 3 in one and 8 in the other the result has two
        // rows, while one read would leave only the 8.
        asWritten("branches kept: an aggregate in each",
                  "select * from (select max(a) a from t where not exists (select 1 from u where u.id = t.id) "
                  "union all select max(a) a from t where exists (select 1 from u where u.id = t.id)) order by a",
                  "SELECT * FROM (SELECT MAX(A) A FROM T WHERE NOT EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID) "
                  "UNION ALL SELECT MAX(A) A FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID)) ORDER BY A NULLS LAST");
        // The items 1 and 2 differ and have no alias, so a CASE in their place would have no name
        // to give the column.
        asWritten("branches kept: a differing item without a name",
                  "select * from (select a, 1 from t where not exists (select 1 from u where u.id = t.id) "
                  "union all select a, 2 from t where exists (select 1 from u where u.id = t.id)) order by a",
                  "SELECT * FROM (SELECT A, 1 FROM T WHERE NOT EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID) "
                  "UNION ALL SELECT A, 2 FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.ID = T.ID)) ORDER BY A NULLS LAST");
        // The words ORDER BY stand in a comment here, so the condition after them must not be read
        // as a sort key. Line breaks and the accented quoted name come through unchanged.
        QTest::newRow("search statement of the dialogs")
            << QStringLiteral("SELECT T.*  FROM (\nselect 0 SEL, c.descricao \"Descrição\" from KORVA_MAT.CAMARA c\n) T \n/* Clausula WHERE */\n"
                              "WHERE Upper(\"Descrição\") LIKE :Valor\n/* Clausula ORDER BY */\n AND ATIVO = 1 ")
            << QStringLiteral("SELECT T.*  FROM (\nSELECT 0 SEL, C.DESCRICAO \"Descrição\" FROM KORVA_MAT.CAMARA C\n) T \n/* Clausula WHERE */\n"
                              "WHERE UPPER(\"Descrição\") LIKE :Valor\n/* Clausula ORDER BY */\n AND ATIVO = 1 ");
    }
    // Runs one row and checks the kind before the text, because a SET ROLE result would have an
    // empty sql.
    void rewrite()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        Rewritten r;
        // A refusal is reported with its message under the row's name. QFAIL leaves the function,
        // so the comparisons below see only a finished rewrite.
        try {
            r = rewriteForEmbedded(in, routines);
        } catch (const DatabaseError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(int(r.kind), int(Rewritten::Kind::Statement));
        QCOMPARE(r.sql, out);
    }

    // Statements that must be turned down, each with a part of the message expected. The part is
    // enough to tell that the right check refused it, and leaves the rest of the wording free.
    void refused_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("messagePart");
        // Without a qualifier the statement does not say which of the two tables y belongs to, so
        // no join can be built.
        QTest::newRow("outer join mark on an unqualified column") << QStringLiteral("select 1 from a, b where a.x = y(+)") << QStringLiteral("LEFT JOIN");
        QTest::newRow("outer join mark on an expression") << QStringLiteral("select 1 from a, b where a.x = (b.x + 1) ( + )") << QStringLiteral("LEFT JOIN");
        // DELETE has no list of tables in which a LEFT JOIN could be placed.
        QTest::newRow("outer join mark outside a query") << QStringLiteral("delete from a where a.x(+) = 1") << QStringLiteral("LEFT JOIN");
        // A mark the query blocks and the subqueries place differently: refused, never looped over.
        QTest::newRow("outer join mark after a set operator without its query")
            << QStringLiteral("select 1 from d, b where a.x = b.x(+) and exists (select 1 from c union b.y(+) = 1)")
            << QStringLiteral("LEFT JOIN");
        QTest::newRow("outer join mark after a semicolon in a subquery")
            << QStringLiteral("select 1 from d, b where a.x = b.x(+) and exists (select 1 from c where c.x = (select 1 from e; where e.y = b.y(+)))")
            << QStringLiteral("LEFT JOIN");
        QTest::newRow("unknown procedure") << QStringLiteral("BEGIN KORVA.NAO_EXISTE(1); END;") << QStringLiteral("PLS-00201");
        // A block turns into a single SELECT, which has room for one routine call. The DECLARE
        // block in the next row falls under the same message.
        QTest::newRow("two calls") << QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; KORVA.SET_NLS_PARAMETERS; END;") << QStringLiteral("one call");
        QTest::newRow("declare block") << QStringLiteral("DECLARE x NUMBER; BEGIN NULL; END;") << QStringLiteral("one call");
        QTest::newRow("schema change") << QStringLiteral("alter table t add x number") << QStringLiteral("ALTER TABLE is not supported by the embedded server");
        QTest::newRow("set role without password") << QStringLiteral("SET ROLE KORVA_USER") << QStringLiteral("ORA-00922");
        // The text ends where the rewrite expects more of the clause. Reading past the last token
        // must give an Oracle error, not an access beyond the list.
        QTest::newRow("listagg cut after WITHIN") << QStringLiteral("SELECT LISTAGG(x ', ') WITHIN") << QStringLiteral("ORA-30491");
        QTest::newRow("listagg cut after WITHIN GROUP") << QStringLiteral("SELECT LISTAGG(x, ', ') WITHIN GROUP") << QStringLiteral("ORA-30491");
    }
    // Passes only when the rewrite throws a DatabaseError whose message contains the expected
    // part.
    void refused()
    {
        QFETCH(QString, in);
        QFETCH(QString, messagePart);
        try {
            rewriteForEmbedded(in, routines);
            // Reached only when nothing was thrown. QFAIL records the failure and returns, so the
            // handler below cannot mistake it for the expected refusal.
            QFAIL("statement accepted");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        }
    }

    // The constraints of a table SQLite enforces, told in Oracle's words.
    void writeMessages_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("oracle");
        // SQLite names just the table and column; the schema in the Oracle text comes from the
        // write target. This row and the next share one SQLite message, and the verb alone decides
        // between ORA-01400 and ORA-01407.
        QTest::newRow("null inserted") << "INSERT" << "NOT NULL constraint failed: CAMARA.DESCRICAO"
                                       << "ORA-01400: cannot insert NULL into (\"KORVA_MAT\".\"CAMARA\".\"DESCRICAO\")";
        QTest::newRow("updated to null") << "UPDATE" << "NOT NULL constraint failed: CAMARA.DESCRICAO"
                                         << "ORA-01407: cannot update (\"KORVA_MAT\".\"CAMARA\".\"DESCRICAO\") to NULL";
        // SQLite reports the column and not a constraint name, so the column stands where Oracle
        // would show the constraint.
        QTest::newRow("duplicate key") << "INSERT" << "UNIQUE constraint failed: CAMARA.ID_CAMARA"
                                       << "ORA-00001: unique constraint (KORVA_MAT.CAMARA.ID_CAMARA) violated";
        // This SQLite message names no table or column. The DELETE verb is what makes it a child
        // record left behind.
        QTest::newRow("child left behind") << "DELETE" << "FOREIGN KEY constraint failed"
                                           << "ORA-02292: integrity constraint violated - child record found";
        QTest::newRow("too few values") << "INSERT" << "table CAMARA has 5 columns but 2 values were supplied" << "ORA-00947: not enough values";
        // A message that matches no known pattern passes through, so the original cause is not
        // lost.
        QTest::newRow("anything else unchanged") << "INSERT" << "database is locked" << "database is locked";
    }
    // The schema and table are the same for all rows; only the verb varies with the data.
    void writeMessages()
    {
        QFETCH(QString, verb);
        QFETCH(QString, sqlite);
        QFETCH(QString, oracle);
        QCOMPARE(oracleWriteMessage(sqlite, WriteTarget{verb, QStringLiteral("KORVA_MAT"), QStringLiteral("CAMARA")}), oracle);
    }

    // Cuts one long statement at each position and feeds the pieces to the rewrite and the
    // parameter scan. The text mixes a block, nested concatenations, comments, quoted names and
    // date texts, so cuts fall inside many kinds of token.
    void everyPrefixOfAStatementIsHandled()
    {
        // Half-typed or cut statements end in a result or a DatabaseError, never a crash.
        const QString sql = QStringLiteral(
            "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;\n"
            "SELECT 'S - '|| CASE WHEN (NOT (LP.SIF IS NULL)) THEN LP.SIF||' - '||LP.LOCAL ELSE (EMP.SIF||' - '|| NVL(LP.L,(EMP.C || '-' || EMP.UF))) END SIF, "
            "count(1) over() || 'x', \"Código\" || :p /* :c */ FROM T -- fim\n WHERE A = KORVA.PKG_KORVA.GET_EMPRESA AND B = '' || 'it''s' AND '05/03/2026' <= H.D AND H.D = '05/03/2026'");
        int results = 0, errors = 0;
        // Start of the query, so that its cuts are also tried without the block ahead of it.
        const int select = int(sql.indexOf(QStringLiteral("SELECT")));
        // The bound is inclusive: n = 0 gives an empty beginning and n = size the whole statement.
        for (int n = 0; n <= sql.size(); ++n) {
            // The text up to the cut, the text after it, and n characters counted from SELECT.
            // Near the end the third piece simply stops with the text.
            for (const QString& piece : {sql.left(n), sql.mid(n), sql.mid(select, n)}) {
                try {
                    rewriteForEmbedded(piece, routines);
                    ++results;
                } catch (const DatabaseError&) {
                    ++errors;
                }
                // In a try of its own, so a piece the rewrite refuses still reaches these two
                // functions. Their refusals are allowed and not counted.
                try {
                    normalisePlaceholders(piece, PlaceholderStyle::Positional);
                    scanParameters(piece);
                } catch (const DatabaseError&) {
                }
            }
        }
        // Three pieces for each of size + 1 cuts: a text of 10 characters would give 33 attempts,
        // each ending in one of the two counters.
        QCOMPARE(results + errors, 3 * (int(sql.size()) + 1));
        QVERIFY(errors > 0);
        // More than about a third of the pieces must be accepted; otherwise a rewrite that refused
        // nearly everything would pass this test too.
        QVERIFY(results > int(sql.size()));
    }

    // A mark in a literal is neither refused nor removed, although the query has a single table
    // and nothing to join.
    void outerJoinMarkInsideLiteralIsText()
    {
        const Rewritten r = rewriteForEmbedded(QStringLiteral("select '(+)' from dual"), routines);
        QCOMPARE(r.sql, QStringLiteral("SELECT '(+)' FROM DUAL"));
    }

    // The role name is folded to upper case like other unquoted names, but the password keeps its
    // case.
    void setRole_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ABC123XYZ") << QStringLiteral("KORVA_USER") << QStringLiteral("ABC123XYZ");
        // The closing semicolon ends the statement and must not become the last character of the
        // password.
        QTest::newRow("lower case, semicolon") << QStringLiteral("set role korva_user identified by Segredo9;") << QStringLiteral("KORVA_USER") << QStringLiteral("Segredo9");
        // The outer quotes are dropped and a doubled quote inside stands for one, so "p ""q"
        // yields p "q.
        QTest::newRow("quoted password") << QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY \"p \"\"q\"") << QStringLiteral("KORVA_USER") << QStringLiteral("p \"q");
    }
    // Role and password come back in fields of their own and sql stays empty, so there is no
    // statement text that carries the password.
    void setRole()
    {
        QFETCH(QString, in);
        QFETCH(QString, role);
        QFETCH(QString, password);
        const Rewritten r = rewriteForEmbedded(in, routines);
        QCOMPARE(int(r.kind), int(Rewritten::Kind::SetRole));
        QCOMPARE(r.role, role);
        QCOMPARE(r.password, password);
        QVERIFY(r.sql.isEmpty());
    }

    // The extra word makes the statement malformed. Error texts often quote what they could not
    // read, so the one raised here is checked for the password.
    void malformedSetRoleNeverShowsThePassword()
    {
        try {
            rewriteForEmbedded(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY S3GR3D0 EXTRA"), routines);
            QFAIL("accepted");
        } catch (const DatabaseError& e) {
            QVERIFY(!e.message().contains(QStringLiteral("S3GR3D0")));
        }
    }

    // The password is found even in a statement with trailing text, so it can be removed where the
    // statement itself fails. A SET ROLE inside a literal is no such statement and gives an empty
    // string.
    void rolePasswordIsFoundForScrubbing_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("password");
        QTest::newRow("role") << QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY Abc1") << QStringLiteral("Abc1");
        QTest::newRow("trailing junk") << QStringLiteral("set role r identified by \"x y\" z") << QStringLiteral("x y");
        QTest::newRow("other statement") << QStringLiteral("SELECT 'SET ROLE R IDENTIFIED BY P' FROM DUAL") << QString();
    }
    void rolePasswordIsFoundForScrubbing()
    {
        QFETCH(QString, in);
        QFETCH(QString, password);
        QCOMPARE(setRolePassword(in), password);
    }

    // Names are kept once, in their first spelling, while occurrences list each use in upper case
    // and in order. So :Chave and :chave give one name and two occurrences, and the double colon
    // of x::int starts no parameter.
    void scanFindsParametersOutsideLiteralsAndComments()
    {
        const ParameterScan s = scanParameters(QStringLiteral(
            "select ':nao', \":nem\" from t -- :comentario\n where a = :Chave /* :outro */ and b = :DADOS and c = :chave and d = x::int"));
        QCOMPARE(s.names, (QStringList{QStringLiteral("Chave"), QStringLiteral("DADOS")}));
        QCOMPARE(s.occurrences, (QStringList{QStringLiteral("CHAVE"), QStringLiteral("DADOS"), QStringLiteral("CHAVE")}));
    }

    // Upper and lower case count as the same name, so :a and :A repeat it. A block with such a
    // repetition is refused, while a SELECT accepts it and reports one name.
    void blockRepeatingANameIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, scanParameters(QStringLiteral("BEGIN P(:a, :A); END;")));
        QCOMPARE(scanParameters(QStringLiteral("select :a, :A from dual")).names.size(), 1);
    }

    void placeholders_data()
    {
        // The style travels as an int, a type QTest can already store, and is cast back in the
        // test.
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Both spellings become a question mark, so from here on the order of use alone links a
        // value to its place. The colon inside the literal is untouched.
        QTest::newRow("positional") << int(PlaceholderStyle::Positional)
            << QStringLiteral("select ':x' from t where a = :Chave and b = :chave")
            << QStringLiteral("select ':x' from t where a = ? and b = ?");
        QTest::newRow("named upper") << int(PlaceholderStyle::NamedUpper)
            << QStringLiteral("begin p(:empresa); end;")
            << QStringLiteral("begin p(:EMPRESA); end;");
        // A blank after each colon in a comment keeps a reader that does not recognise comments
        // from taking :30 or :nome for a placeholder. Only the comments change.
        QTest::newRow("comment colons defused") << int(PlaceholderStyle::Positional)
            << QStringLiteral("select 1 /* hora 10:30 :nome */ from t -- :x\n")
            << QStringLiteral("select 1 /* hora 10: 30 : nome */ from t -- : x\n");
    }
    void placeholders()
    {
        QFETCH(int, style);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(normalisePlaceholders(in, PlaceholderStyle(style)), out);
    }
};

// Runs the slots with a QCoreApplication and no windows. The include below brings in the code moc
// generates for the class, needed because it is declared in a source file.
QTEST_GUILESS_MAIN(TestRewrite)
#include "tst_rewrite.moc"
