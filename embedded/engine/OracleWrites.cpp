#include "OracleWrites.h"

#include "OracleDateFormat.h"
#include "OracleValues.h"
#include "QueryBlocks.h"
#include "RewriteTokens.h"
#include "Schema.h"

#include "platform/data/DatabaseError.h"
#include "platform/data/TypeMap.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <cmath>

namespace embedded::engine {

using namespace data::sql;

namespace {

Token literal(const QString& s) { return {TokenKind::String, u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''}; }

QString nameOf(const Token& t) { return t.kind == TokenKind::Word ? t.text.toUpper() : unquote(t); }
bool isName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdent; }

// A table name "schema.table" or "table" from token i; the index of its last part.
int tableName(const Tokens& t, int i, WriteTarget* target)
{
    if (i < 0 || !isName(t[i])) return -1;
    target->table = nameOf(t[i]);
    const int dot = nextSignificant(t, i + 1);
    if (dot < 0 || !t[dot].isOp(u".")) return i;
    const int part = nextSignificant(t, dot + 1);
    if (part < 0 || !isName(t[part])) return -1;
    target->schema = target->table;
    target->table = nameOf(t[part]);
    return part;
}

Tokens wrapped(const WriteTarget& target, const QString& column, const Tokens& value)
{
    Tokens out{word(QStringLiteral("ORA_COLUMN_VALUE")), op(QStringLiteral("(")),
               target.schema.isEmpty() ? word(QStringLiteral("NULL")) : literal(target.schema), op(QStringLiteral(",")),
               literal(target.table), op(QStringLiteral(",")), literal(column), op(QStringLiteral(",")), {TokenKind::Space, QStringLiteral(" ")}};
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(op(QStringLiteral(")")));
    return out;
}

QString quotedColumn(const QString& schema, const QString& table, const QString& column)
{
    QStringList parts;
    for (const QString& p : {schema, table, column})
        if (!p.isEmpty()) parts << u'"' + p + u'"';
    return parts.join(u'.');
}

void columnValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    using namespace value;
    sqlite3_value* v = argv[3];
    if (isNull(v) || isNull(argv[1]) || isNull(argv[2])) { sqlite3_result_value(ctx, v); return; }
    const QByteArray schema = isNull(argv[0]) ? QByteArray() : text(argv[0]).toUtf8();
    const QByteArray table = text(argv[1]).toUtf8(), column = text(argv[2]).toUtf8();
    const char* declared = nullptr;
    if (sqlite3_table_column_metadata(sqlite3_context_db_handle(ctx), schema.isEmpty() ? nullptr : schema.constData(),
                                      table.constData(), column.constData(), &declared, nullptr, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !declared) {
        sqlite3_result_value(ctx, v);   // an unknown column: SQLite names it
        return;
    }
    const QString oracleType = schema::oracleDeclaredType(declared, table.constData(), column.constData());
    const data::SourceType type = data::sourceTypeFromDeclared(oracleType);
    const auto fail = [ctx](const QString& message) { sqlite3_result_error(ctx, message.toUtf8().constData(), -1); };
    switch (type.type) {
    case data::FieldType::Double: case data::FieldType::Bcd: case data::FieldType::FmtBcd:
    case data::FieldType::Int16: case data::FieldType::Int32: case data::FieldType::Int64: {
        const auto n = number(v);
        if (!n) { fail(QString::fromLatin1(kInvalidNumber)); return; }
        // A NUMBER declared without precision keeps every digit it is given.
        const bool constrained = oracleType.contains(u'(');
        if (!constrained || type.precision <= 0 || type.precision > 38) { resultNumber(ctx, *n); return; }
        // NUMBER(p, s): rounded to s places; more than p - s digits before the point is ORA-01438.
        const double scale = std::pow(10.0, type.scale);
        const double rounded = type.scale > 0 || !n->whole ? std::round(n->real() * scale) / scale : n->real();
        if (std::fabs(rounded) >= std::pow(10.0, type.precision - type.scale)) {
            fail(QStringLiteral("ORA-01438: value larger than specified precision allowed for this column"));
            return;
        }
        if (n->whole) resultNumber(ctx, *n);
        else resultDouble(ctx, rounded);
        return;
    }
    case data::FieldType::String: {
        const QString s = text(v);
        if (type.size > 0 && s.size() > type.size) {
            fail(QStringLiteral("ORA-12899: value too large for column %1 (actual: %2, maximum: %3)")
                     .arg(quotedColumn(QString::fromUtf8(schema), QString::fromUtf8(table), QString::fromUtf8(column)))
                     .arg(s.size())
                     .arg(type.size));
            return;
        }
        if (isNumeric(v)) resultText(ctx, s);
        else sqlite3_result_value(ctx, v);
        return;
    }
    case data::FieldType::DateTime: {
        if (isNumeric(v)) { fail(QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE got NUMBER")); return; }
        if (date(v)) { sqlite3_result_value(ctx, v); return; }
        const ParsedDate d = oracleParseDate(text(v), kSessionDateFormat);
        if (!d.error.isEmpty()) { fail(d.error); return; }
        resultDate(ctx, d.value);
        return;
    }
    default:
        sqlite3_result_value(ctx, v);
    }
}

} // namespace

WriteTarget writeTarget(const Tokens& t)
{
    WriteTarget target;
    const int verb = nextSignificant(t, 0);
    if (verb < 0) return target;
    int name = -1;
    if (t[verb].isWord(u"INSERT") || t[verb].isWord(u"DELETE")) {
        name = nextSignificant(t, verb + 1);
        if (name >= 0 && (t[name].isWord(u"INTO") || t[name].isWord(u"FROM"))) name = nextSignificant(t, name + 1);
    } else if (t[verb].isWord(u"UPDATE")) {
        name = nextSignificant(t, verb + 1);
    } else {
        return target;
    }
    target.verb = t[verb].text.toUpper();
    if (tableName(t, name, &target) < 0) target.schema = target.table = QString();
    return target;
}

void refuseUnsupportedStatement(const Tokens& t)
{
    const int first = nextSignificant(t, 0);
    if (first < 0) return;
    // Oracle's statements that change the schema, rights or sessions; SQLite
    // would run some of them on the server files, or answer in its own words.
    static const char16_t* const refused[] = {u"ALTER", u"CREATE", u"DROP", u"TRUNCATE", u"MERGE", u"GRANT", u"REVOKE",
                                              u"RENAME", u"COMMENT", u"LOCK", u"ANALYZE", u"AUDIT", u"NOAUDIT", u"PURGE",
                                              u"FLASHBACK", u"EXPLAIN", u"CALL", u"SAVEPOINT", u"PRAGMA", u"ATTACH",
                                              u"DETACH", u"VACUUM", u"REINDEX", u"REPLACE", u"UPSERT"};
    static const char16_t* const ordinary[] = {u"MERGE", u"LOCK", u"EXPLAIN", u"CALL", u"SAVEPOINT", u"REPLACE", u"UPSERT"};
    bool refuse = false, systemPrivilege = true;
    for (const char16_t* w : refused) refuse = refuse || t[first].isWord(w);
    if (!refuse) return;
    for (const char16_t* w : ordinary) systemPrivilege = systemPrivilege && !t[first].isWord(w);
    QString words = t[first].text.toUpper();
    const int second = nextSignificant(t, first + 1);
    if (second >= 0 && t[second].kind == TokenKind::Word) words += u' ' + t[second].text.toUpper();
    // The object it names, when a name follows those words.
    QString statement = words;
    WriteTarget object;
    if (second >= 0 && t[second].kind == TokenKind::Word && tableName(t, nextSignificant(t, second + 1), &object) >= 0)
        statement += u' ' + (object.schema.isEmpty() ? object.table : object.schema + u'.' + object.table);
    throw UnsupportedStatement(words, statement, systemPrivilege);
}

Tokens checkedWriteValues(Tokens t)
{
    WriteTarget target = writeTarget(t);
    if (target.table.isEmpty()) return t;
    const int verb = nextSignificant(t, 0);
    if (target.verb == u"INSERT") {
        int k = nextSignificant(t, nextSignificant(t, verb + 1) + 1);
        WriteTarget ignored;
        k = tableName(t, k, &ignored);
        int open = nextSignificant(t, k + 1);
        if (open >= 0 && isName(t[open]) && !t[open].isWord(u"VALUES")) open = nextSignificant(t, open + 1);   // an alias
        if (open < 0 || !t[open].isOp(u"(")) return t;
        const int close = matchingClose(t, open);
        const int values = close < 0 ? -1 : nextSignificant(t, close + 1);
        const int vOpen = values < 0 || !t[values].isWord(u"VALUES") ? -1 : nextSignificant(t, values + 1);
        if (vOpen < 0 || !t[vOpen].isOp(u"(")) return t;
        const int vClose = matchingClose(t, vOpen);
        if (vClose < 0) return t;
        const auto columns = splitTopLevel(t, open + 1, close);
        const auto items = splitTopLevel(t, vOpen + 1, vClose);
        if (columns.size() != items.size()) return t;   // SQLite counts them, Oracle's code follows
        for (size_t n = items.size(); n-- > 0;) {
            const int c = prevSignificant(t, columns[n].second - 1);
            if (c < 0 || !isName(t[c])) continue;
            const int vf = nextSignificant(t, items[n].first), vl = prevSignificant(t, items[n].second - 1) + 1;
            const Tokens w = wrapped(target, nameOf(t[c]), Tokens(t.begin() + vf, t.begin() + vl));
            t.erase(t.begin() + vf, t.begin() + vl);
            t.insert(t.begin() + vf, w.begin(), w.end());
        }
        return t;
    }
    if (target.verb != u"UPDATE" && target.verb != u"DELETE") return t;
    // "UPDATE t a SET a.c = ..." and "DELETE FROM t a": SQLite wants "AS" before
    // the alias and no alias before a column that SET assigns.
    {
        int k = nextSignificant(t, verb + 1);
        if (t[k].isWord(u"FROM")) k = nextSignificant(t, k + 1);
        WriteTarget ignored;
        k = tableName(t, k, &ignored);
        const int alias = k < 0 ? -1 : nextSignificant(t, k + 1);
        if (alias >= 0 && isName(t[alias]) && !isReservedWord(t[alias]))
            t.insert(t.begin() + alias, {word(QStringLiteral("AS")), {TokenKind::Space, QStringLiteral(" ")}});
    }
    if (target.verb != u"UPDATE") return t;
    int set = -1;
    for (int k = verb; k < int(t.size()); ++k)
        if (t[k].isWord(u"SET")) { set = k; break; }
    if (set < 0) return t;
    int end = int(t.size());
    for (int k = set + 1, depth = 0; k < int(t.size()); ++k) {
        if (t[k].isOp(u"(")) ++depth;
        else if (t[k].isOp(u")")) --depth;
        else if (depth == 0 && (t[k].isWord(u"WHERE") || t[k].isWord(u"RETURNING") || t[k].isOp(u";"))) { end = k; break; }
    }
    const auto assignments = splitTopLevel(t, set + 1, end);
    for (size_t n = assignments.size(); n-- > 0;) {
        const auto [f, l] = assignments[n];
        int eq = -1;
        for (int k = f, depth = 0; k < l && eq < 0; ++k) {
            if (t[k].isOp(u"(")) ++depth;
            else if (t[k].isOp(u")")) --depth;
            else if (depth == 0 && t[k].isOp(u"=")) eq = k;
        }
        const int c = eq < 0 ? -1 : prevSignificant(t, eq - 1);
        if (c < f || !isName(t[c])) continue;
        // The column alone or after its alias, first in the assignment; anything
        // else is left for SQLite to refuse, its text untouched.
        const int first = nextSignificant(t, f);
        const int dot = prevSignificant(t, c - 1);
        const bool qualified = dot >= f && t[dot].isOp(u".");
        if (qualified ? prevSignificant(t, dot - 1) != first || !isName(t[first]) : c != first) continue;
        const int vf = nextSignificant(t, eq + 1), vl = prevSignificant(t, l - 1) + 1;
        if (vf < 0 || vf >= l) continue;
        const Tokens w = wrapped(target, nameOf(t[c]), Tokens(t.begin() + vf, t.begin() + vl));
        t.erase(t.begin() + vf, t.begin() + vl);
        t.insert(t.begin() + vf, w.begin(), w.end());
        if (qualified) t.erase(t.begin() + first, t.begin() + c);
    }
    return t;
}

QString oracleWriteMessage(const QString& message, const WriteTarget& target)
{
    // The schema of a table SQLite names without one: the statement's.
    const auto column = [&target](const QString& tableDotColumn) {
        const QString table = tableDotColumn.section(u'.', 0, 0), col = tableDotColumn.section(u'.', 1);
        return quotedColumn(table.compare(target.table, Qt::CaseInsensitive) == 0 ? target.schema : QString(), table, col);
    };
    static const QRegularExpression notNull(QStringLiteral("^NOT NULL constraint failed: (\\S+)"));
    static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: (.+)$"));
    static const QRegularExpression check(QStringLiteral("^CHECK constraint failed: (.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^table \\S+ has no column named (\\S+)"));
    static const QRegularExpression count(QStringLiteral("^(?:table \\S+ has (\\d+) columns but (\\d+) values were supplied|(\\d+) values for (\\d+) columns)"));
    if (const auto m = notNull.match(message); m.hasMatch()) {
        if (target.verb == u"UPDATE") return QStringLiteral("ORA-01407: cannot update (%1) to NULL").arg(column(m.captured(1)));
        return QStringLiteral("ORA-01400: cannot insert NULL into (%1)").arg(column(m.captured(1)));
    }
    if (const auto m = unique.match(message); m.hasMatch()) {
        QStringList columns;
        for (const QString& c : m.captured(1).split(QStringLiteral(", "))) columns << c.section(u'.', 1);
        const QString table = m.captured(1).section(u'.', 0, 0);
        const QString owner = table.compare(target.table, Qt::CaseInsensitive) == 0 && !target.schema.isEmpty() ? target.schema + u'.' : QString();
        return QStringLiteral("ORA-00001: unique constraint (%1%2.%3) violated").arg(owner, table, columns.join(u','));
    }
    if (const auto m = check.match(message); m.hasMatch())
        return QStringLiteral("ORA-02290: check constraint (%1) violated").arg(m.captured(1));
    if (message.startsWith(QLatin1String("FOREIGN KEY constraint failed"))) {
        if (target.verb == u"DELETE") return QStringLiteral("ORA-02292: integrity constraint violated - child record found");
        return QStringLiteral("ORA-02291: integrity constraint violated - parent key not found");
    }
    if (const auto m = noColumn.match(message); m.hasMatch())
        return QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(m.captured(1).toUpper());
    if (const auto m = count.match(message); m.hasMatch()) {
        const int columns = (m.captured(1).isEmpty() ? m.captured(4) : m.captured(1)).toInt();
        const int values = (m.captured(1).isEmpty() ? m.captured(3) : m.captured(2)).toInt();
        return values > columns ? QStringLiteral("ORA-00913: too many values") : QStringLiteral("ORA-00947: not enough values");
    }
    if (message.startsWith(QLatin1String("datatype mismatch"))) return QString::fromLatin1(value::kInvalidNumber);
    if (message.startsWith(QLatin1String("cannot modify ")) && message.contains(QLatin1String("because it is a view")))
        return QStringLiteral("ORA-01732: data manipulation operation not legal on this view");
    return message;
}

void registerWriteChecks(sqlite3* db, const std::function<void(int, const char*)>& check)
{
    check(sqlite3_create_function_v2(db, "ORA_COLUMN_VALUE", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, columnValue,
                                     nullptr, nullptr, nullptr),
          "ORA_COLUMN_VALUE");
}

} // namespace embedded::engine
