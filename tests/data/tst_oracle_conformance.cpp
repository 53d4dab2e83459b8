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
    // An empty result gives an empty string, so a row that expects "" asserts that no rows came
    // back. One row holding a NULL gives "<null>" instead, which keeps "no row" and "a NULL value"
    // apart.
    QStringList rows;
    for (const auto& row : q.rows()) {
        QStringList cells;
        for (const QVariant& v : row) {
            // The branch follows the cell's type, not its look. A QDateTime is always written with
            // its time, 05/03/2026 00:00:00, while a text such as 2026-03-05 passes through as it
            // stands. The rows about texts shaped like dates rely on this to tell which type the
            // engine returned.
            if (v.isNull()) cells << QStringLiteral("<null>");
            else if (v.metaType().id() == QMetaType::QDateTime) cells << v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            else cells << v.toString();
        }
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}

} // namespace

// Qt Test runs initTestCase first, then headings, writes and statement in the order of their
// declaration, each once for every row of its _data slot, and cleanupTestCase last. They share one
// connection and one seeded database, so a test that writes has to leave the seeded rows as they
// were.
class TestOracleConformance : public QObject {
    Q_OBJECT
    ServerFixture server{{{QStringLiteral("DEMO"), QStringLiteral("demo123"), {1}}}};
    // Declared after the server fixture, so it is also destroyed before it; cleanupTestCase
    // already releases it earlier.
    std::unique_ptr<Connection> connection;

    // Runs a statement that returns no rows. A DatabaseError is not caught here and reaches the
    // caller.
    void exec(const QString& sql)
    {
        Query q(connection.get());
        q.setSql(sql);
        q.execSql();
    }

private slots:
    // The engine is registered before the connection is opened. The login is given as "demo"
    // although the fixture's user is "DEMO"; the row "user" expects the capitals back.
    void initTestCase()
    {
        embedded::registerEngine();
        connection = std::make_unique<Connection>(QStringLiteral("OracleConnection"));
        connection->setParam(QStringLiteral("Database"), server.server);
        connection->setParam(QStringLiteral("User_Name"), QStringLiteral("demo"));
        connection->setParam(QStringLiteral("Password"), QStringLiteral("demo123"));
        connection->open();
        // The two rooms are written straight into the server's files, because the session may not
        // write this table: the row "a plant table" expects ORA-01031 for it. Two statements in
        // one text also work only by this path, since a Query refuses the second.
        // CAPACIDADE_CARCACAS is left unset and later reads as <null>. Many expected results rest
        // on these values: 109/9/active and 112/12/inactive.
        embedded::openServerFiles(server.server)->exec(QStringLiteral(
            "INSERT INTO KORVA_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA, ATIVO) "
            "VALUES (1, 109, 9, 'Câmara Nove', 'C', 1);"
            "INSERT INTO KORVA_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA, ATIVO) "
            "VALUES (2, 112, 12, 'câmara doze', 'C', 0);"));
    }

    // Closes the session while the fixture that holds its server still exists.
    void cleanupTestCase() { connection.reset(); }

    // Each row becomes one run of statement(). The row's name is what a failure reports and what
    // selects it on the command line, so names should stay distinct.
    void statement_data()
    {
        QTest::addColumn<QString>("sql");
        // The order of the addColumn calls is the order in which the row helper streams its
        // values, and the types must be those that QFETCH names in statement().
        QTest::addColumn<QVariantMap>("params");
        // The result (see resultText); "ORA-nnnnn: ..." for Oracle's error, the
        // message's start; "refused: ..." for a construct the engine refuses
        // rather than answer differently, a part of the message.
        QTest::addColumn<QString>("expected");
        // A source of four rows in the order b, NULL, a, c. They are unsorted on purpose, so that
        // an ORDER BY has work to do, and the NULL shows where it sorts and whether aggregates
        // skip it. The text starts at FROM, so a row puts its own select list in front and may
        // append WHERE, ORDER BY or another set operator.
        const QString x = QStringLiteral("FROM (SELECT 'b' X FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT 'a' FROM DUAL "
                                         "UNION ALL SELECT 'c' FROM DUAL) T");
        // Takes the parameters last so that they can be left out, but streams them second, as the
        // columns were added.
        const auto row = [](const char* name, const QString& sql, const QString& expected, const QVariantMap& params = {}) {
            QTest::newRow(name) << sql << params << expected;
        };
        // Worked out when the table is built, because SYSDATE moves and the expected text cannot
        // be a constant.
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));

        // Dates: arithmetic in days, fractions are hours.
        row("sysdate - 1", "SELECT TO_CHAR(SYSDATE - 1, 'DD/MM/YYYY') FROM DUAL", yesterday);
        row("date - date", "SELECT TO_DATE('12/03/2024') - TO_DATE('11/03/2024') FROM DUAL", "1");
        // TO_DATE without a mask reads the session's DD/MM/YYYY and gives midnight. From there to
        // 06:00 on the next day is 1 + 6/24 = 1.25.
        row("date - date in hours", "SELECT TO_DATE('02/03/2024 06:00:00', 'DD/MM/YYYY HH24:MI:SS') - TO_DATE('01/03/2024') FROM DUAL", "1.25");
        row("date + fraction", "SELECT TO_CHAR(TO_DATE('01/03/2024') + 1.5, 'DD/MM/YYYY HH24:MI') FROM DUAL", "02/03/2024 12:00");
        // 1/24 has no finite decimal or binary form, so the sum has to be rounded to the second.
        // Cutting a value just under one o'clock would show 00:59.
        row("number + date", "SELECT TO_CHAR(1/24 + TO_DATE('01/03/2024'), 'HH24:MI') FROM DUAL", "01:00");
        row("date - hour across midnight", "SELECT TO_CHAR(TO_DATE('01/03/2024') - 1/24, 'DD/MM/YYYY HH24:MI') FROM DUAL", "29/02/2024 23:00");
        // Dates do not add to each other, and a number minus a date has no meaning either; each
        // case has its own Oracle code. Taking the dates for plain numbers would return a value
        // instead.
        row("date + date", "SELECT TO_DATE('01/03/2024') + TO_DATE('02/03/2024') FROM DUAL", "ORA-00975: date + date not allowed");
        row("number - date", "SELECT 1 - SYSDATE FROM DUAL", "ORA-00932: inconsistent datatypes");
        row("date + word", "SELECT TO_DATE('01/03/2024') + 'dia' FROM DUAL", "ORA-01722: invalid number");
        row("date - word", "SELECT TO_DATE('01/03/2024') - 'dia' FROM DUAL", "ORA-01722: invalid number");
        row("word - number", "SELECT 'dia' - 1 FROM DUAL", "ORA-01722: invalid number");
        // A text operand is converted to a number when it can be: '2' counts as two days, and 2024
        // being a leap year, 1 March less two days is 28 February. The word 'dia' above fails in
        // that same conversion.
        row("date - numeric text", "SELECT TO_CHAR(TO_DATE('01/03/2024') - '2', 'DD/MM/YYYY') FROM DUAL", "28/02/2024");
        row("null + date", "SELECT NULL + TO_DATE('01/03/2024') FROM DUAL", "<null>");
        row("date - null", "SELECT TO_DATE('01/03/2024') - NULL FROM DUAL", "<null>");
        // statement() binds a QDate through setAsDate, so :d arrives typed as a date and + 7
        // counts days.
        row("date bound as a parameter", "SELECT TO_CHAR(:d + 7, 'DD/MM/YYYY') FROM DUAL", "08/03/2024",
            {{QStringLiteral("d"), QDate(2024, 3, 1)}});
        // The result is still a date, which is why the expected text carries 00:00:00.
        row("trunc date", "SELECT TRUNC(TO_DATE('05/03/2024 10:20:30', 'dd/mm/yyyy hh24:mi:ss')) FROM DUAL", "05/03/2024 00:00:00");
        row("trunc date to month", "SELECT TRUNC(TO_DATE('15/03/2024'), 'MM') FROM DUAL", "01/03/2024 00:00:00");
        row("trunc date to year", "SELECT TRUNC(TO_DATE('15/03/2024'), 'YYYY') FROM DUAL", "01/01/2024 00:00:00");
        // TRUNC reports an unknown unit as ORA-01899, while an unknown element in a TO_CHAR mask
        // is ORA-01821 further down.
        row("trunc date, bad format", "SELECT TRUNC(SYSDATE, 'XX') FROM DUAL", "ORA-01899: bad precision specifier");
        // Exactly noon already rounds up to the next day. Likewise a month rounds up from its 16th
        // day, as the next row has it.
        row("round date at noon", "SELECT ROUND(TO_DATE('15/03/2024 12:00:00', 'DD/MM/YYYY HH24:MI:SS')) FROM DUAL", "16/03/2024 00:00:00");
        row("round date to month", "SELECT ROUND(TO_DATE('16/03/2024'), 'MM') FROM DUAL", "01/04/2024 00:00:00");
        // When the target month has no such day its last day is taken: 31 January plus one month
        // is 29 February 2024.
        row("add_months to a shorter month", "SELECT ADD_MONTHS(TO_DATE('31/01/2024'), 1) FROM DUAL", "29/02/2024 00:00:00");
        // A month's last day stays a last day, so 30 April becomes 31 May and not 30 May.
        row("add_months from a last day", "SELECT ADD_MONTHS(TO_DATE('30/04/2024'), 1) FROM DUAL", "31/05/2024 00:00:00");
        row("add_months back a year", "SELECT ADD_MONTHS(TO_DATE('29/02/2024 08:30:00', 'DD/MM/YYYY HH24:MI:SS'), -12) FROM DUAL",
            "28/02/2023 08:30:00");
        row("last_day", "SELECT LAST_DAY(TO_DATE('10/02/2024 07:00:00', 'DD/MM/YYYY HH24:MI:SS')) FROM DUAL", "29/02/2024 07:00:00");
        // Two last days are a whole number of months apart. Counting days instead would give 1 +
        // 2/31, about 1.0645.
        row("months_between last days", "SELECT MONTHS_BETWEEN(TO_DATE('31/03/2024'), TO_DATE('29/02/2024')) FROM DUAL", "1");
        // The remaining days are divided by 31 whatever the month: 14/31 = 0.4516 after rounding.
        // TO_CHAR then drops the zero before the point.
        row("months_between in 31-day months", "SELECT TO_CHAR(ROUND(MONTHS_BETWEEN(TO_DATE('15/03/2024'), TO_DATE('01/03/2024')), 4)) FROM DUAL",
            ".4516");

        // A text is a text: the type follows the expression, never the text's shape.
        row("to_char of a date is text", "SELECT TO_CHAR(TO_DATE('05/03/2026'), 'YYYY-MM-DD') FROM DUAL", "2026-03-05");
        // Both literals look like dates, one of them with a full time. If the engine guessed the
        // type from the shape, resultText would print the first as 05/03/2026 00:00:00.
        row("literal shaped as a date", "SELECT '2026-03-05 00:00:00', '05/03/2026' FROM DUAL", "2026-03-05 00:00:00|05/03/2026");
        // The type has to survive a subquery, a GROUP BY and an aggregate: MAX of a text is a
        // text.
        row("text column of a subquery",
            "SELECT T.X, MAX(T.X) FROM (SELECT TO_CHAR(TO_DATE('05/03/2026'), 'YYYY-MM-DD HH24:MI:SS') X FROM DUAL) T GROUP BY T.X",
            "2026-03-05 00:00:00|2026-03-05 00:00:00");
        row("text of a function of choice", "SELECT NVL(NULL, '2026-03-05'), DECODE(1, 1, '2026-03-05') FROM DUAL",
            "2026-03-05|2026-03-05");
        row("text concatenated", "SELECT '2026-03' || '-05' FROM DUAL", "2026-03-05");
        row("parameter bound as a text", "SELECT :t FROM DUAL", "2026-03-05", {{QStringLiteral("t"), QStringLiteral("2026-03-05")}});
        row("a date stays a date", "SELECT TO_DATE('05/03/2026') + 1, TRUNC(TO_DATE('05/03/2026 10:00', 'DD/MM/YYYY HH24:MI')) FROM DUAL",
            "06/03/2026 00:00:00|05/03/2026 00:00:00");
        row("date column of a subquery", "SELECT T.D FROM (SELECT TO_DATE('05/03/2026') D FROM DUAL) T", "05/03/2026 00:00:00");

        // Dates from text: Oracle's code for each fault.
        row("day past the month's last", "SELECT TO_DATE('29/02/2023') FROM DUAL", "ORA-01839: date not valid for month specified");
        row("day 32", "SELECT TO_DATE('32/01/2024') FROM DUAL", "ORA-01847: day of month must be between 1 and last day of month");
        row("month 13", "SELECT TO_DATE('01/13/2024') FROM DUAL", "ORA-01843: not a valid month");
        // The session's mask DD/MM/YYYY is used up after the year, with " 10:00" still unread.
        row("input longer than the mask", "SELECT TO_DATE('05/03/2024 10:00') FROM DUAL",
            "ORA-01830: date format picture ends before converting entire input string");
        // Text in double quotes inside a mask must appear in the input as it is; here "data "
        // meets "dia 0".
        row("literal that does not match", "SELECT TO_DATE('dia 05/03/2024', '\"data \"DD/MM/YYYY') FROM DUAL",
            "ORA-01861: literal does not match format string");
        row("letter where a digit belongs", "SELECT TO_DATE('ab/03/2024') FROM DUAL",
            "ORA-01858: a non-numeric character was found where a numeric was expected");
        row("hour 24", "SELECT TO_DATE('05/03/2024 24:00', 'DD/MM/YYYY HH24:MI') FROM DUAL", "ORA-01850: hour must be between 0 and 23");
        row("minute 60", "SELECT TO_DATE('05/03/2024 10:60', 'DD/MM/YYYY HH24:MI') FROM DUAL", "ORA-01851: minutes must be between 0 and 59");
        row("hour 0 on a 12-hour clock", "SELECT TO_DATE('05/03/2024 00:10', 'DD/MM/YYYY HH:MI') FROM DUAL",
            "ORA-01849: hour must be between 1 and 12");
        // Only the code is given, as statement() compares just the start of the message.
        row("year 0", "SELECT TO_DATE('05/03/0000') FROM DUAL", "ORA-01841");
        row("unknown format element", "SELECT TO_CHAR(SYSDATE, 'DD/XX') FROM DUAL", "ORA-01821: date format not recognized");
        // Date masks both ways; names in the session's language (Brazilian Portuguese).
        const QString t = QStringLiteral("TO_DATE('05/03/2026 14:07:09', 'DD/MM/YYYY HH24:MI:SS')");
        // DDD is 31 + 28 + 5 = 64, written in three digits. D is 5 because the week starts on
        // Sunday in this session and the day is a Thursday. SSSSS is 14 * 3600 + 7 * 60 + 9 =
        // 50829.
        row("day of year, weekday, Julian day, seconds of the day",
            "SELECT TO_CHAR(" + t + ", 'DDD|D|J|SSSSS') FROM DUAL", "064|5|2461105|50829");
        // WW counts sevens from 1 January, (64 - 1) / 7 + 1 = 10 in whole numbers, and W does the
        // same from the first of the month. IW is the ISO week, which here happens to agree with
        // WW.
        row("quarter and weeks", "SELECT TO_CHAR(" + t + ", 'Q|WW|IW|W') FROM DUAL", "1|10|10|1");
        // The element AM only chooses the form; the hour decides which meridian is written. At
        // 14:07, AM gives PM and a.m. gives p.m.
        row("twelve-hour clock and meridians", "SELECT TO_CHAR(" + t + ", 'HH12 HH AM a.m.') FROM DUAL", "02 02 PM p.m.");
        // FM takes away padding and leading zeros, so DD writes 5. The case of the element carries
        // over to the name: Day gives Quinta-feira, month gives março, MON gives MAR.
        row("names, their case and FM", "SELECT TO_CHAR(" + t + ", 'FMDay, DD \"de\" month \"de\" YYYY|MON|Dy|RR') FROM DUAL",
            "Quinta-feira, 5 de março de 2026|MAR|Qui|26");
        // Without FM a name is padded to the longest one in the language. That is 13 characters
        // for weekdays (segunda-feira), so one blank follows QUINTA-FEIRA, and 9 for months
        // (fevereiro), so four follow Março.
        row("names padded without FM", "SELECT '[' || TO_CHAR(" + t + ", 'DAY|Month') || ']' FROM DUAL", "[QUINTA-FEIRA |Março    ]");
        // Each part reverses an element written above: day 064 of 2026, the Julian day and the
        // seconds of the day must lead back to the same date and time.
        row("read back: day of year, Julian day, seconds of the day",
            "SELECT TO_CHAR(TO_DATE('064 2026', 'DDD YYYY'), 'DD/MM/YYYY') || '|' || TO_CHAR(TO_DATE('2461105', 'J'), 'DD/MM/YYYY') "
            "|| '|' || TO_CHAR(TO_DATE('05/03/2026 50829', 'DD/MM/YYYY SSSSS'), 'HH24:MI:SS') FROM DUAL",
            "05/03/2026|05/03/2026|14:07:09");
        // RR places 00 to 49 in this century and 50 to 99 in the last one while the current year
        // ends below 50, so 49 reads as 2049 and 50 as 1950. In YYMMDD nothing separates the
        // fields, so each takes exactly two digits.
        row("read back: RR's century, a four-digit RR, a month's name for MM",
            "SELECT TO_CHAR(TO_DATE('05/03/49', 'DD/MM/RR'), 'YYYY') || '|' || TO_CHAR(TO_DATE('05/03/50', 'DD/MM/RR'), 'YYYY') || '|' "
            "|| TO_CHAR(TO_DATE('05/03/2026', 'DD/MM/RR'), 'YYYY') || '|' || TO_CHAR(TO_DATE('05-MARÇO-2026', 'DD-MM-YYYY'), 'DD/MM') "
            "|| '|' || TO_CHAR(TO_DATE('260305', 'YYMMDD'), 'DD/MM/YYYY') FROM DUAL",
            "2049|1950|2026|05/03|05/03/2026");
        row("read back: twelve-hour clock", "SELECT TO_CHAR(TO_DATE('05/03/2026 02:07 p.m.', 'DD/MM/YYYY HH12:MI A.M.'), 'HH24:MI') FROM DUAL",
            "14:07");
        // FX demands the exact form: '5' is one digit where DD wants two. Without FX the text
        // '5/3/2024' is read, as a row further down shows.
        row("FX: a number shorter than its element", "SELECT TO_DATE('5/03/2026', 'FXDD/MM/YYYY') FROM DUAL",
            "ORA-01862: the numeric value does not match the length of the format item");
        row("FX: other punctuation", "SELECT TO_DATE('05-03-2026', 'FXDD/MM/YYYY') FROM DUAL", "ORA-01861: literal does not match format string");
        row("FX: no month's name for MM", "SELECT TO_DATE('05-MARÇO-2026', 'FXDD-MM-YYYY') FROM DUAL",
            "ORA-01858: a non-numeric character was found where a numeric was expected");
        row("FX with FM lets leading zeros go", "SELECT TO_CHAR(TO_DATE('5/3/2026', 'FXFMDD/MM/YYYY'), 'DD/MM/YYYY') FROM DUAL", "05/03/2026");
        // WW can be written, as in "quarter and weeks", but never read, since a week does not fix
        // a day.
        row("weeks are not read", "SELECT TO_DATE('10 2026', 'WW YYYY') FROM DUAL", "ORA-01820: format code cannot appear in date input format");
        // A mask is read whole before the text: an element twice, or a field given twice, is refused.
        row("mask element twice past the text's end", "SELECT TO_DATE('2021-08-01', 'YYYY-MM-DD-DD') FROM DUAL",
            "ORA-01810: format code appears twice");
        // MM is the month wherever it stands, so HH:MM repeats the month rather than reading
        // minutes.
        row("MM for minutes", "SELECT TO_DATE('2004/12/14 4:29', 'YYYY/MM/DD HH:MM') FROM DUAL", "ORA-01810: format code appears twice");
        // Different elements for the same field have a code for each field, while the same element
        // twice gives ORA-01810.
        row("year twice", "SELECT TO_DATE('2024 24', 'YYYY RR') FROM DUAL", "ORA-01812: year may only be specified once");
        row("hour twice", "SELECT TO_DATE('10 10', 'HH HH24') FROM DUAL", "ORA-01813: hour may only be specified once");
        row("month twice", "SELECT TO_DATE('03 MAR', 'MM MON') FROM DUAL", "ORA-01816: month may only be specified once");
        row("day of week twice", "SELECT TO_DATE('2 SEG', 'D DY') FROM DUAL", "ORA-01817: day of week may only be specified once");
        row("meridian with HH24", "SELECT TO_DATE('10', 'HH24 AM') FROM DUAL", "ORA-01818: 'HH24' precludes use of meridian indicator");
        // The rule on repeated elements holds for reading only; writing a date may repeat them.
        row("an element twice writes twice", "SELECT TO_CHAR(TO_DATE('05/03/2024'), 'DD/DD') FROM DUAL", "05/05");
        // When the text ends early, the time elements left over take midnight.
        row("time left out of the text", "SELECT TO_DATE('05/03/2024', 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "05/03/2024 00:00:00");
        row("separators of another kind", "SELECT TO_DATE('05-03-2024 1:2', 'DD/MM/YYYY HH24:MI') FROM DUAL", "05/03/2024 01:02:00");
        row("twelve-hour clock", "SELECT TO_DATE('05/03/2024 12:30 AM', 'DD/MM/YYYY HH:MI AM') || '' FROM DUAL", "2024-03-05 00:30:00");
        row("date compared with a number", "SELECT 1 FROM DUAL WHERE SYSDATE > 1",
            "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
        // A text beside a date is read with the session's format, so a day that does not exist
        // fails as it would in TO_DATE instead of just comparing unequal.
        row("date compared with a session date text", "SELECT 1 FROM DUAL WHERE TO_DATE('05/03/2024') = '05/03/2024'", "1");
        row("date compared with a text that is no date", "SELECT 1 FROM DUAL WHERE SYSDATE > 'ontem'",
            "ORA-01858: a non-numeric character was found where a numeric was expected");
        row("date text compared with a date", "SELECT 1 FROM DUAL WHERE TO_DATE('05/03/2024') = '31/02/2024'",
            "ORA-01839: date not valid for month specified");

        // Numbers: exact division, zero divisor, decimal rounding, text converted.
        row("division of whole numbers", "SELECT 7 / 2 FROM DUAL", "3.5");
        // The product has to come back to exactly 1, without a trace of the rounded 1/24.
        row("an hour as a fraction", "SELECT 1/24*24 FROM DUAL", "1");
        // A number cell is printed by QVariant and keeps its leading zero, 0.25. Only a number
        // that SQL itself turned into text loses it, as .29 and .5 in later rows.
        row("division by a column", "SELECT (SELECT COUNT(*) FROM DUAL) / 4 FROM DUAL", "0.25");
        // SQLite answers NULL for a zero divisor, so the error has to be raised by the engine,
        // also when the divisor is an expression. A NULL divisor does give NULL.
        row("division by zero", "SELECT 1/0 FROM DUAL", "ORA-01476: divisor is equal to zero");
        row("division by a zero expression", "SELECT 5 / (2 - 2) FROM DUAL", "ORA-01476: divisor is equal to zero");
        row("division by null", "SELECT 1 / NULL FROM DUAL", "<null>");
        // Between a text and a number Oracle converts the text. SQLite finds the literals '10' and
        // 10 unequal, because it compares them by type.
        row("text equal to a number", "SELECT 1 FROM DUAL WHERE '10' = 10", "1");
        row("number equal to a text", "SELECT 1 FROM DUAL WHERE 10.0 = ' 10 '", "1");
        row("text that is no number", "SELECT 1 FROM DUAL WHERE 'abc' = 10", "ORA-01722: invalid number");
        // The value is bound as the text "0" and compared with the number 0, so the same
        // conversion must apply to parameters.
        row("parameter bound as text", "SELECT 'filtro' FROM DUAL WHERE (:filtrarProcedencia = 0 OR 1 = 2)", "filtro",
            {{QStringLiteral("filtrarProcedencia"), QStringLiteral("0")}});
        row("text plus a number", "SELECT '5' + 1 FROM DUAL", "6");
        row("word plus a number", "SELECT 'x' + 1 FROM DUAL", "ORA-01722: invalid number");
        row("to_number", "SELECT TO_NUMBER('12.50') + 1 FROM DUAL", "13.5");
        row("to_number of a word", "SELECT TO_NUMBER('doze') FROM DUAL", "ORA-01722: invalid number");
        row("round half away from zero", "SELECT ROUND(2.5) || '/' || ROUND(-2.5) FROM DUAL", "3/-3");
        // As a binary double 1.005 lies slightly below its decimal value and would round to 1. The
        // expected 1.01 needs decimal rounding. A negative count rounds before the point, to
        // hundreds here.
        row("round decimals", "SELECT ROUND(1.005, 2) || '/' || ROUND(1234.5678, -2) FROM DUAL", "1.01/1200");
        // TRUNC cuts towards zero, so -7.9 gives -7. The 0.29 is there because 0.29 * 100 is
        // 28.999999999999996 in binary, which a plain cut would turn into .28.
        row("trunc number", "SELECT TRUNC(-7.9) || '/' || TRUNC(7.256, 2) || '/' || TRUNC(0.29, 2) FROM DUAL", "-7/7.25/.29");
        // The first argument sets the type and the others are converted to it: '1' becomes a
        // number and is the least. Therefore 'x' behind a number is an error three rows below.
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
        // The quotient is a whole number and is written without a decimal part, both by TO_CHAR
        // and by ||.
        row("exact quotient as text", "SELECT TO_CHAR(6 / 2) || '|' || 6 / 2 FROM DUAL", "3|3");
        row("to_char integer", "SELECT TO_CHAR(12) FROM DUAL", "12");
        row("to_char fraction", "SELECT TO_CHAR(0.5) FROM DUAL", ".5");
        row("to_char format", "SELECT TO_CHAR(1234.5, 'FM9G990D00') FROM DUAL", "1,234.50");
        row("to_char leading zero", "SELECT TO_CHAR(0.5, 'FM990D00') FROM DUAL", "0.50");
        // The width is that of the mask plus one place for the sign, 4 + 1 = 5. The minus stands
        // next to the first digit, after the padding.
        row("to_char padded", "SELECT '[' || TO_CHAR(-42, '9990') || ']' FROM DUAL", "[  -42]");
        // A number that does not fit raises no error but fills the width with #: three digits and
        // the sign's place make four.
        row("to_char overflow", "SELECT TO_CHAR(12345, '999') FROM DUAL", "####");
        // S writes the plus as well and, like the minus, directly before the first digit. It is
        // itself the sign's place, so S999 is four wide.
        row("to_char with a sign first", "SELECT '[' || TO_CHAR(5, 'S999') || '|' || TO_CHAR(-5, 'S999') || '|' || TO_CHAR(5, 'FMS999') || ']' FROM DUAL",
            "[  +5|  -5|+5]");
        row("to_char with a sign last", "SELECT '[' || TO_CHAR(5, '999S') || '|' || TO_CHAR(-5.5, 'FM990D0S') || ']' FROM DUAL", "[  5+|5.5-]");
        // MI puts the minus last and keeps a blank there for other numbers, "12 ". FM would drop
        // that blank.
        row("to_char with a trailing minus",
            "SELECT '[' || TO_CHAR(-1234.5, '9G999D99MI') || '|' || TO_CHAR(12, '99MI') || '|' || TO_CHAR(-12, 'FM99MI') || ']' FROM DUAL",
            "[1,234.50-|12 |12-]");
        // A separator with no digit before it turns into a blank: '9G999' is six wide with the
        // sign, and 12 has four blanks in front. A 0 in the mask forces its digit, and thereby the
        // separators after it.
        row("to_char groups only between digits",
            "SELECT '[' || TO_CHAR(12, '9G999') || '|' || TO_CHAR(1234567, 'FM9G999G999') || '|' || TO_CHAR(-1234, 'FM0G000G000') || ']' FROM DUAL",
            "[    12|1,234,567|-0,001,234]");
        // FM drops trailing zeros only where the mask has a 9, so D90 keeps the last one. The
        // point itself stays, which leaves "1." for a whole number.
        row("to_char fm drops the decimals' trailing zeros of 9s",
            "SELECT TO_CHAR(1.5, 'FM9D99') || '|' || TO_CHAR(1, 'FM9D99') || '|' || TO_CHAR(1.5, 'FM9D90') FROM DUAL", "1.5|1.|1.50");
        row("to_char with an unknown number mask", "SELECT TO_CHAR(5, '99Q') FROM DUAL", "ORA-01481: invalid number format model");
        // Not an Oracle error: the engine declines the mask rather than write something different,
        // and the test looks for this part of its message.
        row("to_char with a mask element the engine does not write", "SELECT TO_CHAR(5, '9EEEE') FROM DUAL", "refused: not supported");
        row("to_number with signs and the session's characters",
            "SELECT TO_NUMBER('5-', '9MI') || '/' || TO_NUMBER('12+', '99S') || '/' || TO_NUMBER('-1,234.50', 'S9G999D99') FROM DUAL",
            "-5/12/-1234.5");
        row("to_char date", "SELECT TO_CHAR(TO_DATE('05/03/2024 10:20:30', 'dd/mm/yyyy hh24:mi:ss'), 'DD/MM/YYYY HH24:MI') FROM DUAL",
            "05/03/2024 10:20");
        row("to_char date session format", "SELECT TO_CHAR(TO_DATE('5/3/2024')) FROM DUAL", "05/03/2024");
        row("invalid date", "SELECT TO_DATE('31/02/2024') FROM DUAL", "ORA-01839: date not valid for month specified");

        // Texts: '' is NULL, || skips NULL, SUBSTR from 0, case-sensitive LIKE, accents.
        row("concat skips null", "SELECT 'a' || NULL || 'b' FROM DUAL", "ab");
        row("concat of nulls", "SELECT NULL || NULL FROM DUAL", "<null>");
        row("minus binds to its number before ||", "SELECT -1 || 'x' FROM DUAL", "-1x");
        row("signed product before ||", "SELECT - 2 * 3 || 'x' FROM DUAL", "-6x");
        // + and || have the same precedence and group from the left, so this is (1 + 2) || 'x'. In
        // the next row 'a' || 1 comes first, and 'a1' is then no number for + 2.
        row("|| and + group left", "SELECT 1 + 2 || 'x' FROM DUAL", "3x");
        row("+ after || converts the text", "SELECT 'a' || 1 + 2 FROM DUAL", "ORA-01722: invalid number");
        row("empty literal is null", "SELECT CASE WHEN '' IS NULL THEN 'nulo' ELSE 'texto' END FROM DUAL", "nulo");
        // The quotes touch the next word here and in the rows after it. The empty literal must be
        // recognised as a whole token even without blanks around it.
        row("empty literal before AS", "SELECT ''AS X FROM DUAL", "<null>");
        row("empty literal between words", "SELECT CASE WHEN 1 = 1 THEN''ELSE'b' END FROM DUAL", "<null>");
        row("concat right after WHERE", "SELECT 1 FROM DUAL WHERE'a'||'b'='ab'", "1");
        row("double slash", "SELECT 1//2 X FROM DUAL WHERE 1 = 0", "ORA-00936: missing expression");
        // Position 0 counts as 1. SQLite would spend one of the three characters on position 0 and
        // return "ab".
        row("substr from 0", "SELECT SUBSTR('abcdef', 0, 3) FROM DUAL", "abc");
        // In UTF-8 'ação' takes six bytes for four characters, so counting bytes would cut a
        // letter in half.
        row("substr counts characters, not bytes", "SELECT SUBSTR('ação', 1, 4) || '|' || SUBSTR('ação', 0, 100) || '|' || SUBSTR('ação', 1, 3) FROM DUAL",
            "ação|ação|açã");
        row("substr from the end", "SELECT SUBSTR('abcdef', -2) FROM DUAL", "ef");
        row("substr past the end", "SELECT SUBSTR('abc', 5) FROM DUAL", "<null>");
        row("substr of a number", "SELECT SUBSTR(12345, 2, 2) FROM DUAL", "23");
        // Since / no longer cuts, the arguments arrive as 3.5 and 2.5 and are cut by SUBSTR
        // itself: from 3, two characters.
        row("substr with fractions", "SELECT SUBSTR('abcdef', 7 / 2, 5 / 2) FROM DUAL", "cd");
        // SQLite's LIKE ignores the case of ASCII letters unless told otherwise.
        row("like is case-sensitive", "SELECT CASE WHEN 'Abc' LIKE 'a%' THEN 1 ELSE 0 END FROM DUAL", "0");
        row("like matches case", "SELECT CASE WHEN 'Abc' LIKE 'A%' THEN 1 ELSE 0 END FROM DUAL", "1");
        // SQLite's own UPPER and LOWER change ASCII letters only.
        row("upper accents", "SELECT UPPER('maturação é') FROM DUAL", "MATURAÇÃO É");
        row("lower accents", "SELECT LOWER('CÂMARA ÇÃ') FROM DUAL", "câmara çã");
        row("trim", "SELECT '[' || TRIM('  a b  ') || ']' FROM DUAL", "[a b]");
        // An empty result is NULL, as an empty literal is. The same holds for REPLACE, SUBSTR and
        // LPAD when they leave nothing.
        row("trim to nothing", "SELECT TRIM('   ') FROM DUAL", "<null>");
        row("replace with empty text removes", "SELECT REPLACE('a-b-c', '-', '') FROM DUAL", "abc");
        row("replace without replacement", "SELECT REPLACE('abc', 'b') FROM DUAL", "ac");
        row("replace to nothing", "SELECT REPLACE('aa', 'a') FROM DUAL", "<null>");
        row("instr", "SELECT INSTR('banana', 'an') || '/' || INSTR('banana', 'an', 1, 2) || '/' || INSTR('banana', 'x') FROM DUAL", "2/4/0");
        // A negative start counts from the end and searches backwards. From -3, which is position
        // 4, the first 'an' is at 4 and the second at 2.
        row("instr from the end", "SELECT INSTR('banana', 'an', -1) || '/' || INSTR('banana', 'an', -3, 2) FROM DUAL", "4/2");
        row("instr occurrence 0", "SELECT INSTR('banana', 'a', 1, 0) FROM DUAL", "ORA-01428");
        // Padding to less than the text's length cuts its end: 'abcd' to two characters is 'ab',
        // also for LPAD.
        row("lpad", "SELECT LPAD('7', 3, '0') || '/' || LPAD('abcd', 2) || '/' || RPAD('ab', 5, '*') FROM DUAL", "007/ab/ab***");
        row("lpad with blanks", "SELECT '[' || LPAD('x', 3) || ']' FROM DUAL", "[  x]");
        row("lpad to nothing", "SELECT LPAD('x', 0) FROM DUAL", "<null>");

        // Functions of choice and NULL.
        row("nvl", "SELECT NVL(NULL, 'x') FROM DUAL", "x");
        row("nvl2", "SELECT NVL2(1, 'a', 'b') || NVL2(NULL, 'a', 'b') FROM DUAL", "ab");
        row("coalesce", "SELECT COALESCE(NULL, '', 'x', 'y') FROM DUAL", "x");
        row("decode match", "SELECT DECODE(2, 1, 'um', 2, 'dois', 'outro') FROM DUAL", "dois");
        // DECODE treats two NULLs as equal, which = does not.
        row("decode null matches null", "SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL", "nulo");
        row("decode without default", "SELECT DECODE(3, 1, 'um') FROM DUAL", "<null>");
        row("simple case", "SELECT CASE 2 WHEN 1 THEN 'um' WHEN 2 THEN 'dois' END FROM DUAL", "dois");
        row("case without match", "SELECT CASE WHEN 1 = 2 THEN 'x' END FROM DUAL", "<null>");
        row("user", "SELECT USER FROM DUAL", "DEMO");
        row("nvl converts to the first's type", "SELECT NVL(TO_NUMBER(NULL), '5') + 1 FROM DUAL", "6");
        row("nvl with a text that is no number", "SELECT NVL(TO_NUMBER(NULL), 'x') FROM DUAL", "ORA-01722: invalid number");
        // The source holds EX, NULL and MI. The first branch takes EX and the second MI; comparing
        // NULL with <> is not true either, so two rows result and not three.
        row("branches split by = and <>: a NULL in neither",
            "SELECT K FROM (SELECT 1 K FROM (SELECT 'EX' C FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT 'MI' FROM DUAL) T "
            "WHERE T.C = 'EX' UNION ALL SELECT 2 K FROM (SELECT 'EX' C FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL "
            "SELECT 'MI' FROM DUAL) T WHERE T.C <> 'EX') ORDER BY K",
            "1;2");
        row("count of the whole result", "SELECT X, COUNT(1) OVER () N FROM (SELECT 2 X FROM DUAL UNION ALL SELECT 1 FROM DUAL) ORDER BY X",
            "1|2;2|2");
        row("count of the whole result, after a star", "SELECT T.*, COUNT(*) OVER () N FROM (SELECT 1 X, 'a' Y FROM DUAL UNION ALL SELECT 2, 'b' FROM DUAL) T ORDER BY X",
            "1|a|2;2|b|2");
        row("count of the whole result, before a star", "SELECT COUNT(1) OVER () N, T.* FROM (SELECT 1 X FROM DUAL) T", "1|1");
        // The count goes with rows; when none pass the filter there is no row to carry a 0.
        row("count of the whole result, of no rows", "SELECT X, COUNT(1) OVER () N FROM (SELECT 1 X FROM DUAL) WHERE X = 2", "");
        // The window is counted over both rows before DISTINCT merges them, so the one remaining
        // row says 2.
        row("count before DISTINCT", "SELECT DISTINCT X, COUNT(1) OVER () N FROM (SELECT 1 X FROM DUAL UNION ALL SELECT 1 FROM DUAL)", "1|2");
        // With GROUP BY the window runs over the groups, here 1 and 3, and not over the three
        // source rows.
        row("count of groups", "SELECT X, COUNT(1) OVER () N FROM (SELECT 1 X FROM DUAL UNION ALL SELECT 1 FROM DUAL UNION ALL SELECT 3 FROM DUAL) GROUP BY X ORDER BY X",
            "1|2;3|2");
        row("one statement a text", "SELECT 1 FROM DUAL; SELECT 2 FROM DUAL", "ORA-00911: invalid character (a second statement after \";\")");
        // Oracle works out both arguments of NVL, so the division fails although its value is not
        // needed. An implementation that stops at the first non-null argument would hide the
        // error.
        row("nvl works out its second argument when the first is set", "SELECT NVL(1, 1 / 0) FROM DUAL",
            "ORA-01476: divisor is equal to zero");
        row("nvl of a column, and nested", "SELECT NVL(DUMMY, 'y') || NVL(NVL(NULL, NULL), 3) FROM DUAL", "X3");
        // The first result, 10, makes DECODE numeric, and the chosen 'dez' cannot be converted.
        // CASE in the next row does not convert but refuses the mix, even though the text branch
        // is not taken.
        row("decode converts later results", "SELECT DECODE(2, 1, 10, 'dez') FROM DUAL", "ORA-01722: invalid number");
        row("case of a number and a text", "SELECT CASE WHEN 1 = 1 THEN 1 ELSE 'a' END FROM DUAL",
            "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR");
        row("coalesce of a date and a number", "SELECT COALESCE(SYSDATE, 1) FROM DUAL",
            "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
        // NULL fits any type, so it has to be skipped when branches are compared: the text in the
        // third branch still clashes with the number in the first.
        row("union of a number and a text", "SELECT 1 FROM DUAL UNION SELECT NULL FROM DUAL UNION SELECT 'a' FROM DUAL",
            "ORA-01790: expression must have same datatype as corresponding expression");
        row("union with a branch of other width", "SELECT 1, 2 FROM DUAL UNION SELECT 1 FROM DUAL",
            "ORA-01789: query block has incorrect number of result columns");
        row("union of nulls and numbers", "SELECT NULL X FROM DUAL UNION ALL SELECT 1 FROM DUAL", "<null>;1");

        // More functions and forms.
        row("initcap", "SELECT INITCAP('câmara de RESFRIAMENTO-2a') FROM DUAL", "Câmara De Resfriamento-2a");
        row("concat", "SELECT CONCAT('a', NULL) || CONCAT(1, 0.5) FROM DUAL", "a1.5");
        row("trim leading, trailing, both",
            "SELECT '[' || TRIM(LEADING '0' FROM '00120') || '|' || TRIM(TRAILING FROM ' a ') || '|' || TRIM(BOTH 'x' FROM 'xaxx') || ']' FROM DUAL",
            "[120| a|a]");
        row("trim of two characters", "SELECT TRIM('ab' FROM 'abc') FROM DUAL", "ORA-30001: trim set should have only one character");
        row("ltrim and rtrim with a set", "SELECT LTRIM('xxaxx', 'x') || '|' || RTRIM('a  ') || '|' || LTRIM('xx', 'x') FROM DUAL", "axx|a|");
        // Characters are replaced by position, and those without a partner are removed: a becomes
        // x, b goes, c is untouched.
        row("translate", "SELECT TRANSLATE('2024-03-05', '-', '/') || ' ' || TRANSLATE('abc', 'ab', 'x') FROM DUAL", "2024/03/05 xc");
        row("nullif", "SELECT NULLIF(1, 1) || '|' || NULLIF('a', 'b') FROM DUAL", "|a");
        // The sign follows the dividend, and a zero divisor returns the dividend instead of
        // raising an error.
        row("mod", "SELECT MOD(11, 4) || '/' || MOD(-11, 4) || '/' || MOD(5, 0) || '/' || MOD(7.5, 2) FROM DUAL", "3/-3/5/1.5");
        // REMAINDER uses the nearest whole quotient, and the even one on a tie. 11/4 = 2.75 goes
        // to 3, and 11 - 12 = -1; 10/4 = 2.5 goes to 2, and 10 - 8 = 2.
        row("remainder", "SELECT REMAINDER(11, 4) || '/' || REMAINDER(10, 4) FROM DUAL", "-1/2");
        row("trunc and round to tens and hundreds", "SELECT TRUNC(1299, -2) || '/' || ROUND(1250, -2) || '/' || ROUND(-15, -1) FROM DUAL",
            "1200/1300/-20");
        row("extract from a date",
            "SELECT EXTRACT(YEAR FROM TO_DATE('05/03/2024')) || '/' || EXTRACT(MONTH FROM TO_DATE('05/03/2024')) || '/' "
            "|| EXTRACT(DAY FROM TO_DATE('05/03/2024')) FROM DUAL",
            "2024/3/5");
        row("extract an hour from a date", "SELECT EXTRACT(HOUR FROM SYSDATE) FROM DUAL",
            "ORA-30076: invalid extract field for extract source");
        // For a character of several bytes the code is its bytes read as one number: é is C3 A9 in
        // UTF-8, and 195 * 256 + 169 = 50089.
        row("ascii and chr", "SELECT ASCII('A') || '/' || CHR(67) || '/' || ASCII('é') || '/' || CHR(50089) FROM DUAL", "65/C/50089/é");
        row("to_number with a mask", "SELECT TO_NUMBER('1,234.50', '9G999D99') || '/' || TO_NUMBER('-12', 'S99') FROM DUAL", "1234.5/-12");
        row("to_number that does not fit its mask", "SELECT TO_NUMBER('1234', '999') FROM DUAL", "ORA-01722: invalid number");
        row("regexp_like with a class and a flag",
            "SELECT COUNT(*) FROM DUAL WHERE REGEXP_LIKE('Câmara 09', '^c[^[:digit:]]+[[:digit:]]{2}$', 'i')", "1");
        row("regexp_like is case-sensitive", "SELECT COUNT(*) FROM DUAL WHERE REGEXP_LIKE('Câmara', '^c')", "0");
        row("regexp_substr occurrence", "SELECT REGEXP_SUBSTR('lote 12, lote 345', '[0-9]+', 1, 2) FROM DUAL", "345");
        row("regexp_replace with groups is text",
            "SELECT REGEXP_REPLACE('05/03/2024', '([0-9]{2})/([0-9]{2})/([0-9]{4})', '\\3-\\2-\\1') FROM DUAL", "2024-03-05");
        row("regexp_count", "SELECT REGEXP_COUNT('banana', 'an') FROM DUAL", "2");
        // Set operators run from left to right. The UNION ALL leaves a second 'a', then MINUS
        // takes out 'b' and also merges duplicates.
        row("minus keeps distinct rows of the first", "SELECT X " + x + " UNION ALL SELECT 'a' FROM DUAL MINUS SELECT 'b' FROM DUAL ORDER BY 1",
            "a;c;<null>");
        row("intersect", "SELECT X " + x + " INTERSECT SELECT 'c' FROM DUAL", "c");
        row("union of distinct members keeps each row once",
            "SELECT DISTINCT X " + x + " UNION SELECT DISTINCT 'a' FROM DUAL UNION SELECT DISTINCT X " + x + " ORDER BY 1", "a;b;c;<null>");
        // UNION gives 2 and 3, and the last member reduces its two 1s to one by its own DISTINCT.
        // UNION ALL then adds that row unchanged, 3 rows in all.
        row("distinct member after union all keeps its own",
            "SELECT COUNT(*) FROM (SELECT 2 K FROM DUAL UNION SELECT 3 FROM DUAL "
            "UNION ALL SELECT DISTINCT K FROM (SELECT 1 K FROM DUAL UNION ALL SELECT 1 FROM DUAL))",
            "3");

        // Sorting: NULL is the greatest value.
        row("nulls last going up", "SELECT X " + x + " ORDER BY X", "a;b;c;<null>");
        row("nulls first going down", "SELECT X " + x + " ORDER BY X DESC", "<null>;c;b;a");
        row("nulls as asked", "SELECT X " + x + " ORDER BY X NULLS FIRST", "<null>;a;b;c");

        // ROWNUM and LISTAGG.
        row("rownum top-n", "SELECT X FROM (SELECT X " + x + " ORDER BY X) WHERE ROWNUM <= 2", "a;b");
        row("rownum below n", "SELECT X FROM (SELECT X " + x + " ORDER BY X) WHERE X IS NOT NULL AND ROWNUM < 2", "a");
        row("rownum bound as a parameter", "SELECT X FROM (SELECT X " + x + " ORDER BY X) WHERE ROWNUM <= :n", "a;b;c",
            {{QStringLiteral("n"), 3}});
        // ROWNUM counts only rows that pass the other condition: X > 'a' leaves b and c, and the
        // first of them is b. Each value must also stay with its own name; exchanging n and m
        // would give another result.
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
        // Oracle numbers the rows before it sorts them, so this takes some two rows and then
        // orders those. The engine refuses it rather than return the first two of the sorted
        // result.
        row("rownum with order by in the same query", "SELECT X " + x + " WHERE ROWNUM <= 2 ORDER BY X", "refused: ROWNUM");
        row("rownum > n", "SELECT X " + x + " WHERE ROWNUM > 1", "refused: ROWNUM");
        // The NULL row adds neither a value nor a separator.
        row("listagg", "SELECT LISTAGG(X, ',') WITHIN GROUP (ORDER BY X) " + x, "a,b,c");
        row("listagg descending", "SELECT LISTAGG(X, '; ') WITHIN GROUP (ORDER BY X DESC) " + x, "c; b; a");
        row("listagg by another key",
            "SELECT LISTAGG(C.DESCRICAO, ',') WITHIN GROUP (ORDER BY C.NUMERO_CAMARA DESC) FROM KORVA_MAT.CAMARA C",
            "câmara doze,Câmara Nove");
        row("listagg per group",
            "SELECT C.ATIVO, LISTAGG(C.NUMERO_CAMARA, ',') WITHIN GROUP (ORDER BY C.NUMERO_CAMARA) FROM KORVA_MAT.CAMARA C "
            "GROUP BY C.ATIVO ORDER BY C.ATIVO",
            "0|12;1|9");
        // WM_CONCAT promises no order, so only the length is compared: three letters and two
        // commas.
        row("wm_concat", "SELECT LENGTH(WM_CONCAT(X)) " + x, "5");

        // Outer joins written with Oracle's mark (+).
        const QString a = QStringLiteral("(SELECT 1 ID, 'x' K FROM DUAL UNION ALL SELECT 2, 'x' FROM DUAL UNION ALL SELECT 3, 'y' FROM DUAL) A");
        const QString b = QStringLiteral("(SELECT 1 ID, 'x' K, 10 V FROM DUAL UNION ALL SELECT 2, 'y', 20 FROM DUAL "
                                         "UNION ALL SELECT 2, 'x', 30 FROM DUAL) B");
        const QString c = QStringLiteral("(SELECT 10 V, 'dez' N FROM DUAL) C");
        row("(+) join", "SELECT A.ID, B.V FROM " + a + ", " + b + " WHERE A.ID = B.ID(+) ORDER BY A.ID, B.V",
            "1|10;2|20;2|30;3|<null>");
        row("(+) join, the outer table listed first", "SELECT A.ID, B.V FROM " + b + ", " + a + " WHERE B.ID (+) = A.ID ORDER BY 1, 2",
            "1|10;2|20;2|30;3|<null>");
        // The marked filter belongs to the join and not to the result. It discards B's row with
        // 'y' before joining, and ID 3 still comes out with a NULL.
        row("(+) on a filter keeps every outer row",
            "SELECT A.ID, B.V FROM " + a + ", " + b + " WHERE A.ID = B.ID(+) AND B.K(+) = :k ORDER BY A.ID", "1|10;2|30;3|<null>",
            {{QStringLiteral("k"), QStringLiteral("x")}});
        // Unmarked, the filter runs after the join. ID 3 has a NULL in B.K by then and drops out,
        // so the join behaves like an inner one.
        row("a filter without the mark keeps only the joined rows",
            "SELECT A.ID, B.V FROM " + a + ", " + b + " WHERE A.ID = B.ID(+) AND B.K = 'x' ORDER BY A.ID", "1|10;2|30");
        // Both marked conditions must form one join although a plain filter stands between them.
        // Only B's row 2/'x' matches A's 2/'x', giving 30.
        row("(+) on two columns of one join",
            "SELECT A.ID, B.V FROM " + a + ", " + b + " WHERE A.K = B.K(+) AND A.ID > 1 AND A.ID = B.ID(+) ORDER BY A.ID", "2|30;3|<null>");
        row("(+) in a chain of joins",
            "SELECT A.ID, B.V, C.N FROM " + a + ", " + b + ", " + c + " WHERE A.ID = B.ID(+) AND B.V = C.V(+) ORDER BY 1, 2",
            "1|10|dez;2|20|<null>;2|30|<null>;3|<null>|<null>");
        row("(+) on a list of values", "SELECT A.ID, B.V FROM " + a + ", " + b + " WHERE A.ID = B.ID(+) AND B.V(+) IN (10, 20) ORDER BY 1",
            "1|10;2|20;3|<null>");
        // B depends on both others, so A and C are first combined in full and B is joined to each
        // pair. With C.V always 10, only ID 1 finds a match.
        row("a table outer-joined to two others",
            "SELECT A.ID, B.V, C.V CV FROM " + a + ", " + b + ", " + c + " WHERE A.ID = B.ID(+) AND C.V = B.V(+) ORDER BY 1",
            "1|10|10;2|<null>|10;3|<null>|10");
        // The marks of the inner query concern only its own FROM list. For ID 2 both rows of B are
        // kept though C matches neither, which makes the count 2.
        row("(+) in a subquery, its own join",
            "SELECT A.ID FROM " + a + " WHERE 2 = (SELECT COUNT(*) FROM " + b + ", " + c + " WHERE B.ID = A.ID AND B.V = C.V(+)) ORDER BY 1", "2");
        row("(+) with OR", "SELECT 1 FROM " + a + ", " + b + " WHERE A.ID = B.ID(+) OR B.K(+) = 'x'",
            "ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
        // A list with a column in it counts as an OR of comparisons, so it shares that error; a
        // list of constants is allowed, as seen above.
        row("(+) with IN and a column", "SELECT 1 FROM " + a + ", " + b + " WHERE B.ID(+) IN (A.ID, 2)",
            "ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
        row("two tables marked in one condition", "SELECT 1 FROM " + a + ", " + b + " WHERE A.ID(+) = B.ID(+)",
            "ORA-01468: a predicate may reference only one outer-joined table");
        row("two tables outer-joined to each other", "SELECT 1 FROM " + a + ", " + b + " WHERE A.ID(+) = B.ID AND B.K(+) = A.K",
            "ORA-01416: two tables cannot be outer-joined to each other");
        row("(+) beside an ANSI join", "SELECT 1 FROM " + a + " JOIN " + b + " ON B.ID = A.ID, " + c + " WHERE C.V(+) = B.V",
            "ORA-25156: old style outer join (+) cannot be used with ANSI joins");
        row("(+) in the select list", "SELECT B.V(+) FROM " + a + ", " + b + " WHERE A.ID = B.ID(+)",
            "ORA-30563: outer join operator (+) is not allowed here");
        row("(+) compared with a subquery", "SELECT 1 FROM " + a + ", " + b + " WHERE A.ID = B.ID(+) AND B.V(+) = (SELECT 10 FROM DUAL)",
            "ORA-01799: a column may not be outer-joined to a subquery");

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
        // C.NUMERO_CAMARA and NUMERO_CAMARA must be recognised as the same grouped column, and a
        // whole expression may match one in GROUP BY.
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
        // In WHERE the real column wins over an alias of the same name. Room 9 is found and its
        // code 109 shown; testing the alias would compare 109 with 9 and find nothing.
        row("alias that is also a column", "SELECT C.CODIGO_CAMARA NUMERO_CAMARA FROM KORVA_MAT.CAMARA C WHERE NUMERO_CAMARA = 9",
            "109");
        // SQLite would quietly take the first of the two rows.
        row("subquery value with two rows",
            "SELECT (SELECT C.CODIGO_CAMARA FROM KORVA_MAT.CAMARA C WHERE C.NUMERO_CAMARA IN (9, 12)) FROM DUAL",
            "ORA-01427: single-row subquery returns more than one row");
        row("subquery value with one row",
            "SELECT (SELECT C.CODIGO_CAMARA FROM KORVA_MAT.CAMARA C WHERE C.NUMERO_CAMARA = 9) FROM DUAL", "109");
        // A subquery without rows yields NULL, which NVL turns into 0.
        row("subquery value with no row",
            "SELECT NVL((SELECT C.CODIGO_CAMARA FROM KORVA_MAT.CAMARA C WHERE C.NUMERO_CAMARA = 1), 0) FROM DUAL", "0");
        row("unknown column", "SELECT NOPE FROM DUAL", "ORA-00904: \"NOPE\": invalid identifier");
        row("unknown table", "SELECT 1 FROM KORVA_MAT.NAO_EXISTE", "ORA-00942: table or view does not exist");
        row("unknown function", "SELECT NAO_EXISTE(1) FROM DUAL", "ORA-00904: \"NAO_EXISTE\": invalid identifier");
    }

    // Headings as Oracle gives them: the alias, a column's name, or else the
    // expression's text in capitals without blanks.
    void headings_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("clock and user") << "SELECT SYSDATE, user FROM DUAL" << "SYSDATE|USER";
        // The capitals reach into literals too: 'x' is headed 'X'.
        QTest::newRow("expressions") << "SELECT 1 + 1, nvl(null, 'x'), to_char(sysdate, 'dd') FROM DUAL"
                                     << "1+1|NVL(NULL,'X')|TO_CHAR(SYSDATE,'DD')";
        // An unquoted name or alias is put in capitals, while one in double quotes keeps its
        // spelling.
        QTest::newRow("aliases and columns") << "SELECT D.DUMMY, d.dummy AS outro, 1 \"Um\", SYSDATE hoje FROM DUAL D"
                                             << "DUMMY|OUTRO|Um|HOJE";
        // A union takes its headings from the first branch, so the alias X in the second has no
        // effect.
        QTest::newRow("first branch of a union") << "SELECT 'a' || 'b' FROM DUAL UNION ALL SELECT 'c' X FROM DUAL" << "'A'||'B'";
    }

    void headings()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        Query q(connection.get());
        q.setSql(sql);
        // The headings are read from the field definitions of the opened query.
        q.open();
        QStringList names;
        for (const FieldDef& f : q.fieldDefs()) names << f.name;
        QCOMPARE(names.join(u'|'), expected);
    }

    // Writes checked as Oracle checks them, on the one table a session
    // writes; no message of SQLite reaches the user.
    void writes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");       // bound to :TEXTO when the statement has it
        QTest::addColumn<QString>("expected");   // Oracle's error, or empty
        QTest::addColumn<QString>("check");      // a query run afterwards, and its result
        QTest::addColumn<QString>("checkResult");
        // Keys from 90 up are this test's own range: writes() empties it before each row, and a
        // count of 0 afterwards proves that a refused statement left nothing behind.
        const QString mine = QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE >= 90");
        const QString camara = QStringLiteral("SELECT DESCRICAO, TIPO_CAMARA, NUMERO_CAMARA, CAPACIDADE_CARCACAS FROM KORVA_MAT.CAMARA WHERE ID_CAMARA = 1");
        const QString unchanged = QStringLiteral("Câmara Nove|C|9|<null>");
        const auto row = [&](const char* name, const QString& sql, const QString& text, const QString& expected, const QString& check,
                             const QString& result) { QTest::newRow(name) << sql << text << expected << check << result; };
        // An empty text means that nothing is bound, so only the statement with :TEXTO gives one.
        row("text into a number column", "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (90, 'muitas')", "",
            "ORA-01722: invalid number", mine, "0");
        row("text longer than the column", "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (90, :TEXTO)", QString(4001, u'x'),
            "ORA-12899: value too large for column \"KORVA\".\"CLAUSULA_IN\".\"CARACTER\" (actual: 4001, maximum: 4000)", mine, "0");
        // The key has 11 digits, more than the column takes; it must be refused and not stored as
        // SQLite would.
        row("number wider than the column", "INSERT INTO KORVA.CLAUSULA_IN (CHAVE) VALUES (12345678901)", "",
            "ORA-01438: value larger than specified precision allowed for this column", mine, "0");
        row("a number where a date goes", "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (90, 5)", "",
            "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", mine, "0");
        row("unknown column in an insert", "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NOPE) VALUES (90, 1)", "",
            "ORA-00904: \"NOPE\": invalid identifier", mine, "0");
        row("unknown column in an update", "UPDATE KORVA.CLAUSULA_IN SET NOPE = 1", "", "ORA-00904: \"NOPE\": invalid identifier", mine, "0");
        row("more values than columns", "INSERT INTO KORVA.CLAUSULA_IN (CHAVE) VALUES (90, 4)", "", "ORA-00913: too many values", mine, "0");
        // The texts are converted first, blanks and all, and then rounded to the column: CHAVE
        // keeps no decimals, so 91.6 becomes 92, while NUMERO has room for -1.25.
        row("numbers written as text, each to its column's scale",
            "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (' 91.6 ', '-1.25')", "", "",
            "SELECT CHAVE, NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE >= 90", "92|-1.25");
        // The privilege is judged before anything else about the statement.
        row("a plant table", "UPDATE KORVA_MAT.CAMARA SET DESCRICAO = NULL WHERE ID_CAMARA = 1", "",
            "ORA-01031: insufficient privileges (KORVA_MAT.CAMARA)", camara, unchanged);
        // The check has to succeed as well: the table is still readable and still has its two
        // seeded rows.
        row("a schema change", "ALTER TABLE KORVA_MAT.CAMARA ADD X NUMBER", "",
            "ORA-01031: insufficient privileges (ALTER TABLE KORVA_MAT.CAMARA)", "SELECT COUNT(*) FROM KORVA_MAT.CAMARA", "2");
        row("a statement the engine does not run", "MERGE INTO KORVA.CLAUSULA_IN C USING DUAL ON (1 = 0) WHEN NOT MATCHED THEN INSERT (CHAVE) VALUES (90)",
            "", "MERGE INTO is not supported by the embedded server", mine, "0");
    }

    void writes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, check);
        QFETCH(QString, checkResult);
        // Removes what an earlier row may have stored, so the result of a row does not depend on
        // the ones before it.
        exec(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE >= 90"));
        try {
            Query q(connection.get());
            q.setSql(sql);
            if (!text.isEmpty())
                q.paramByName(QStringLiteral("TEXTO")).setValue(text);
            q.execSql();
            // Reached only when the statement went through; a row that expects an error fails
            // here.
            QVERIFY2(expected.isEmpty(), "no error");
        } catch (const DatabaseError& e) {
            // The whole message is compared, not just its start as in statement(). An unexpected
            // error fails too, because expected is then empty.
            QCOMPARE(e.message(), expected);
        }
        // Runs after success and after an expected error alike, with a fresh query, to show what
        // the table really holds.
        Query q(connection.get());
        q.setSql(check);
        q.open();
        QCOMPARE(resultText(q), checkResult);
    }

    void statement()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        Query q(connection.get());
        q.setSql(sql);
        // The setter follows the type given in the row: a QDate is bound as a date, an int as an
        // integer, and anything else as text. Binding everything as text would hide the rows that
        // depend on a parameter's type.
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            Param& p = q.paramByName(it.key());
            if (it->metaType().id() == QMetaType::QDate) p.setAsDate(it->toDate());
            else if (it->metaType().id() == QMetaType::Int) p.setAsInteger(it->toInt());
            else p.setAsString(it->toString());
        }
        // The prefix alone decides whether a row expects an error, so no expected result may begin
        // with either of these.
        const bool wantsError = expected.startsWith(QLatin1String("ORA-")) || expected.startsWith(QLatin1String("refused: "));
        try {
            // Only open() is inside the try, so an error that depends on the data, such as a
            // subquery with two rows, must be raised while opening and not when the rows are read.
            q.open();
        } catch (const DatabaseError& e) {
            // An error where rows were expected fails with the engine's own message. Otherwise a
            // refusal needs only to contain its text, mid(9) cutting off "refused: ", and an
            // Oracle error must start with what is expected.
            QVERIFY2(wantsError, qPrintable(e.message()));
            if (expected.startsWith(QLatin1String("refused: ")))
                QVERIFY2(e.message().contains(expected.mid(9)), qPrintable(e.message()));
            else
                QVERIFY2(e.message().startsWith(expected), qPrintable(e.message()));
            // The expected error has been seen; there are no rows to compare.
            return;
        }
        // Shows the rows that came back when an error was due, which tells a wrong answer from an
        // empty one.
        QVERIFY2(!wantsError, qPrintable(QStringLiteral("no error; rows: ") + resultText(q)));
        QCOMPARE(resultText(q), expected);
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestOracleConformance)
#include "tst_oracle_conformance.moc"
