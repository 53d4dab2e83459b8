// The search condition: quoted field names, the nine operators, the value
// bound as a parameter and never written into the statement.
#include "SearchStatement.h"

#include <QtTest>

using namespace search;

// Works on text alone, without a database. The statement and the bound value are compared
// separately, so a value that slipped into the statement would show up.
class TestSearchStatement : public QObject {
    Q_OBJECT
private slots:
    // A quote inside a name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
    // An empty name still gives a pair of quotes.
    void quoteIdentifier_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "Descrição" << "\"Descrição\"";
        QTest::newRow("inner quote") << "a\"b" << "\"a\"\"b\"";
        QTest::newRow("empty") << "" << "\"\"";
    }
    void quoteIdentifier()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(search::quoteIdentifier(name), quoted);
    }

    // The bound column is the value as sent, the literal column the same comparison written out.
    // Contendo trims " abc " and gives %abc%, Iniciado adds the percent sign at the end and
    // Finalizado at the start. A quote stays single when bound and is doubled in the literal:
    // D'AVILA and 'D''AVILA'.
    void comparison_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("literal");
        QTest::newRow("Contendo") << "Contendo" << " abc " << "LIKE :VALOR_PESQUISA" << "%abc%" << "LIKE '%abc%'";
        QTest::newRow("Iniciado") << "Iniciado" << "a_c" << "LIKE :VALOR_PESQUISA" << "a_c%" << "LIKE 'a_c%'";
        QTest::newRow("Finalizado") << "Finalizado" << "x%" << "LIKE :VALOR_PESQUISA" << "%x%" << "LIKE '%x%'";
        QTest::newRow("=") << "=" << "D'AVILA" << "= :VALOR_PESQUISA" << "D'AVILA" << "= 'D''AVILA'";
        QTest::newRow("<") << "<" << "5" << "< :VALOR_PESQUISA" << "5" << "< '5'";
        QTest::newRow("<=") << "<=" << "5" << "<= :VALOR_PESQUISA" << "5" << "<= '5'";
        QTest::newRow(">") << ">" << "5" << "> :VALOR_PESQUISA" << "5" << "> '5'";
        QTest::newRow(">=") << ">=" << "5" << ">= :VALOR_PESQUISA" << "5" << ">= '5'";
        QTest::newRow("<>") << "<>" << "' OR 1=1 --" << "<> :VALOR_PESQUISA" << "' OR 1=1 --"
                            << "<> ''' OR 1=1 --'";
    }
    // Both functions get the same operator and value, which keeps the bound and the written-out
    // form in step.
    void comparison()
    {
        QFETCH(QString, op);
        QFETCH(QString, valor);
        QFETCH(QString, sql);
        QFETCH(QString, bound);
        QFETCH(QString, literal);
        const Comparison c = search::comparison(op, valor);
        QCOMPARE(c.sql, sql);
        QCOMPARE(c.value, bound);
        QCOMPARE(literalComparison(op, valor), literal);
    }

    // The order matters as well as the content, since callers may pick an operator by its
    // position.
    void operatorsInOrder()
    {
        QCOMPARE(operators(), (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    }

    // The case option has to change field and value alike, or they would not match. Upper turns
    // ão'X into %ÃO'X%, accented letters included, while Identical leaves both sides as they are.
    void conditionReplacesOnlyTheLinesBetweenTheMarkers_data()
    {
        QTest::addColumn<int>("caseOption");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("bound");
        QTest::newRow("upper") << int(CaseOption::Upper) << "WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA" << "%ÃO'X%";
        QTest::newRow("lower") << int(CaseOption::Lower) << "WHERE Lower(\"Descrição\") LIKE :VALOR_PESQUISA" << "%ão'x%";
        QTest::newRow("identical") << int(CaseOption::Identical) << "WHERE \"Descrição\" LIKE :VALOR_PESQUISA" << "%ão'X%";
    }
    void conditionReplacesOnlyTheLinesBetweenTheMarkers()
    {
        QFETCH(int, caseOption);
        QFETCH(QString, line);
        QFETCH(QString, bound);
        SearchStatement s;
        s.setLines({"SELECT * FROM (", "select 1 from dual", ")", whereMarker, orderByMarker, "ORDER BY \"X\""});
        // This condition is set to be replaced: neither its line nor its value "old" may remain
        // after the next call.
        s.setCondition("Descrição", CaseOption::Upper, "=", "old");
        s.setCondition("Descrição", CaseOption(caseOption), "Contendo", "ão'X");
        QCOMPARE(s.lines(), (QStringList{"SELECT * FROM (", "select 1 from dual", ")", whereMarker, line,
                                         orderByMarker, "ORDER BY \"X\""}));
        QCOMPARE(s.boundValue().value(), bound);
    }

    // Sorting can be changed without searching again: the condition line and its bound value
    // survive both calls, and the second sort field replaces the first.
    void orderByKeepsTheCondition()
    {
        SearchStatement s;
        s.setLines({"SELECT * FROM (", "q", ")", whereMarker, orderByMarker});
        s.setCondition("A", CaseOption::Identical, "=", "1");
        s.setOrderBy("B\"C");
        s.setOrderBy("D");
        QCOMPARE(s.lines(), (QStringList{"SELECT * FROM (", "q", ")", whereMarker, "WHERE \"A\" = :VALOR_PESQUISA",
                                         orderByMarker, "ORDER BY \"D\""}));
        QCOMPARE(s.boundValue().value(), QStringLiteral("1"));
    }

    // The markers are whole lines: a field whose name holds a marker's text
    // gives one condition line and one placeholder, search after search.
    void markerTextInAFieldNameIsNoMarker_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("WHERE marker") << whereMarker;
        QTest::newRow("ORDER BY marker") << orderByMarker;
        QTest::newRow("both, inside other text") << "x " + whereMarker + orderByMarker + " y";
    }
    // After the first round the statement holds lines that contain marker text inside a quoted
    // name. The second round must still find the real markers and replace those lines instead of
    // adding more.
    void markerTextInAFieldNameIsNoMarker()
    {
        QFETCH(QString, field);
        SearchStatement s;
        s.setLines({"SELECT * FROM (", "q", ")", whereMarker, orderByMarker});
        for (const char* value : {"1", "2"}) {
            s.setCondition(field, CaseOption::Identical, "=", value);
            s.setOrderBy(field);
        }
        QCOMPARE(s.lines(), (QStringList{"SELECT * FROM (", "q", ")", whereMarker,
                                         "WHERE " + search::quoteIdentifier(field) + " = :VALOR_PESQUISA",
                                         orderByMarker, "ORDER BY " + search::quoteIdentifier(field)}));
        // A second placeholder would be left without a value of its own, as the statement carries
        // a single bound value.
        QCOMPARE(s.text().count(":VALOR_PESQUISA"), 1);
        QCOMPARE(s.boundValue().value(), QStringLiteral("2"));
    }
};

QTEST_MAIN(TestSearchStatement)
#include "tst_search_statement.moc"
