/*
 * Works out from a statement's tokens alone what type each result column has and what heading it
 * carries. resultColumns takes the outer query block, blockColumns splits its select list, and
 * expressionType types each item, recursing through brackets, function arguments and CASE results.
 * A column name goes to a NameTypes callback, which typeInFrom answers from the subqueries in
 * FROM, and that leads back to blockColumns. Unknown means the text gives no type, as for a
 * table's column; Null is kept apart so that another argument can decide. Token ranges run from
 * first up to, not including, last.
 */
#include "ExpressionTypes.h"

#include "QueryBlocks.h"

#include <QHash>

#include <unordered_map>

namespace embedded::engine {

using namespace data::sql;

namespace {

ExpressionType of(OracleType type) { return {type, {}}; }

// Oracle folds unquoted names to upper case and takes quoted ones as written, so both sides of a
// name comparison have to pass through here.
QString nameOf(const Token& t) { return t.kind == TokenKind::Word ? t.text.toUpper() : unquote(t); }

// A parameter counts as known, so in additive "SYSDATE - :P" is still a Date and ":P + 1" a
// Number.
bool isKnown(const ExpressionType& e) { return e.type != OracleType::Unknown && e.type != OracleType::Null; }

// Where a function's type comes from: the first three are fixed, the others send functionType back
// into the arguments.
enum class Rule { Text, Number, Date, FirstArgument, FirstResult, SecondOrThird, DecodeResult };

// Oracle's built-in functions by the type of what they return.
const QHash<QString, Rule>& functionRules()
{
    // Built once, on the first call. The keys are upper case, so a lookup needs an upper-case
    // name.
    static const QHash<QString, Rule> rules = [] {
        QHash<QString, Rule> r;
        for (const char* f : {"TO_CHAR", "SUBSTR", "UPPER", "LOWER", "INITCAP", "TRIM", "LTRIM", "RTRIM", "LPAD", "RPAD",
                              "REPLACE", "TRANSLATE", "CONCAT", "CHR", "LISTAGG", "WM_CONCAT", "REGEXP_SUBSTR",
                              "REGEXP_REPLACE", "ROWIDTOCHAR", "TO_NCHAR", "NLS_UPPER", "NLS_LOWER", "SOUNDEX"})
            r.insert(QLatin1String(f), Rule::Text);
        for (const char* f : {"TO_NUMBER", "COUNT", "SUM", "AVG", "LENGTH", "INSTR", "MONTHS_BETWEEN", "ABS", "MOD",
                              "REMAINDER", "CEIL", "FLOOR", "SIGN", "POWER", "SQRT", "EXP", "LN", "LOG", "ASCII",
                              "EXTRACT", "ROW_NUMBER", "RANK", "DENSE_RANK", "REGEXP_COUNT", "REGEXP_INSTR", "STDDEV",
                              "VARIANCE", "MEDIAN", "BITAND"})
            r.insert(QLatin1String(f), Rule::Number);
        for (const char* f : {"TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY"}) r.insert(QLatin1String(f), Rule::Date);
        for (const char* f : {"TRUNC", "ROUND", "MAX", "MIN", "GREATEST", "LEAST", "NVL", "NULLIF"})
            r.insert(QLatin1String(f), Rule::FirstArgument);
        r.insert(QStringLiteral("COALESCE"), Rule::FirstResult);
        r.insert(QStringLiteral("NVL2"), Rule::SecondOrThird);
        r.insert(QStringLiteral("DECODE"), Rule::DecodeResult);
        return r;
    }();
    return rules;
}

// The first argument that is not NULL gives the type; all NULL stays NULL.
ExpressionType firstTyped(const Tokens& t, const std::vector<std::pair<int, int>>& args, size_t from, size_t step,
                          const NameTypes& names)
{
    // Only Null is passed over. An Unknown or a parameter ends the search too, so COALESCE(:P, 1)
    // has the type of the parameter and not Number.
    ExpressionType result = of(OracleType::Null);
    for (size_t k = from; k < args.size(); k += step) {
        const ExpressionType e = expressionType(t, args[k].first, args[k].second, names);
        if (e.type != OracleType::Null) return e;
    }
    return result;
}

// `open` and `close` are the function's own brackets, so an OVER clause behind them plays no part
// in the type. A function missing from the table is Unknown.
ExpressionType functionType(const Tokens& t, const QString& name, int open, int close, const NameTypes& names)
{
    const auto it = functionRules().constFind(name);
    if (it == functionRules().cend()) return of(OracleType::Unknown);
    auto args = splitTopLevel(t, open + 1, close);
    // "COUNT(DISTINCT x)", "MAX(ALL x)": the argument after the word.
    if (!args.empty()) {
        const int w = nextSignificant(t, args[0].first);
        if (w >= 0 && (t[w].isWord(u"DISTINCT") || t[w].isWord(u"ALL") || t[w].isWord(u"UNIQUE"))) args[0].first = w + 1;
    }
    switch (*it) {
    case Rule::Text: return of(OracleType::Text);
    case Rule::Number: return of(OracleType::Number);
    case Rule::Date: return of(OracleType::Date);
    case Rule::FirstArgument: {
        if (args.empty()) return of(OracleType::Unknown);
        const ExpressionType e = expressionType(t, args[0].first, args[0].second, names);
        // A NULL first argument of NVL leaves the type to the second.
        if (e.type == OracleType::Null && args.size() > 1 && name == u"NVL")
            return expressionType(t, args[1].first, args[1].second, names);
        return e;
    }
    case Rule::FirstResult: return firstTyped(t, args, 0, 1, names);
    // Starts at index 1 because the first argument is only tested: NVL2(X, NULL, 5) passes over
    // the NULL and is a Number.
    case Rule::SecondOrThird: return firstTyped(t, args, 1, 1, names);
    case Rule::DecodeResult: {
        // DECODE(expr, search, result, ..., default): results at 2, 4, ... and the default last.
        ExpressionType e = firstTyped(t, args, 2, 2, names);
        // An even count means there is a default. DECODE(X, 1, NULL, 'a') has four arguments:
        // index 2 is NULL, so the default at index 3 makes it Text. With five, as in DECODE(X, 1,
        // 'A', 2, 'B'), index 4 is a result and the search above has already seen it.
        if (e.type == OracleType::Null && args.size() % 2 == 0) e = expressionType(t, args.back().first, args.back().second, names);
        return e;
    }
    }
    return of(OracleType::Unknown);
}

// CASE ... END: the first result that is not NULL.
ExpressionType caseType(const Tokens& t, int caseAt, int end, const NameTypes& names)
{
    // Each range runs from behind a THEN or ELSE to the next WHEN, ELSE or END of the same CASE.
    // "CASE WHEN A THEN NULL WHEN B THEN 5 ELSE 'x' END" gives NULL, 5 and 'x', and so a Number.
    std::vector<std::pair<int, int>> results;
    int depth = 0, start = -1;
    for (int j = caseAt + 1; j < end; ++j) {
        // Brackets and nested CASEs raise the depth, so that their own WHEN, THEN and ELSE don't
        // cut a result of this CASE in two.
        if (t[j].isOp(u"(") || t[j].isWord(u"CASE")) ++depth;
        else if (t[j].isOp(u")") || (t[j].isWord(u"END") && depth > 0)) --depth;
        if (depth != 0) continue;
        if (t[j].isWord(u"THEN") || t[j].isWord(u"ELSE")) {
            if (start >= 0) results.emplace_back(start, j);
            start = j + 1;
        } else if (t[j].isWord(u"WHEN")) {
            if (start >= 0) results.emplace_back(start, j);
            // Conditions are no results: nothing is collected between WHEN and its THEN, nor in
            // the operand of "CASE X WHEN ...".
            start = -1;
        }
    }
    if (start >= 0) results.emplace_back(start, end);
    return firstTyped(t, results, 0, 1, names);
}

// The last token of the operand starting at `k` (a name, a call, a bracket, a
// literal or a CASE), or -1.
int operandLast(const Tokens& t, int k, int last)
{
    // The index returned is the operand's own last token, not one past it. For a bracket or a CASE
    // it is the closing token, which operandType then uses as the exclusive end of the contents.
    if (t[k].isOp(u"(")) return matchingClose(t, k);
    if (t[k].isWord(u"CASE")) {
        int depth = 0;
        for (int j = k; j < last; ++j) {
            if (t[j].isWord(u"CASE")) ++depth;
            else if (t[j].isWord(u"END") && --depth == 0) return j;
        }
        return -1;
    }
    int end = k;
    // Follows the dots of a name such as S.T.C part by part. A bracket behind a name makes it a
    // call, and a call ends the operand.
    for (;;) {
        const int n = nextSignificant(t, end + 1);
        if (n < 0 || n >= last) break;
        if (t[n].isOp(u".")) {
            const int part = nextSignificant(t, n + 1);
            if (part < 0 || part >= last) break;
            end = part;
        } else if (t[n].isOp(u"(") && (t[end].kind == TokenKind::Word || t[end].kind == TokenKind::QuotedIdent)) {
            end = matchingClose(t, n);
            if (end < 0) return -1;
            const int over = nextSignificant(t, end + 1);
            // An analytic call includes its window: "SUM(A) OVER (ORDER BY B)" is one operand up
            // to the last bracket. Otherwise OVER would be read as an operand of its own.
            if (over >= 0 && over < last && t[over].isWord(u"OVER")) {
                const int o = nextSignificant(t, over + 1);
                if (o >= 0 && o < last && t[o].isOp(u"(")) end = matchingClose(t, o);
                if (end < 0) return -1;
            }
            break;
        } else {
            break;
        }
    }
    return end;
}

ExpressionType operandType(const Tokens& t, int k, int end, const NameTypes& names)
{
    const Token& tok = t[k];
    switch (tok.kind) {
    // Oracle treats the literal '' as NULL, so it leaves the type to the other arguments as NULL
    // does.
    case TokenKind::String: return of(tok.text == u"''" ? OracleType::Null : OracleType::Text);
    case TokenKind::Number: return of(OracleType::Number);
    // The name goes along with the type, so that the caller can tell which parameter the
    // expression stands for.
    case TokenKind::Param: return {OracleType::Parameter, tok.paramName().toUpper()};
    default: break;
    }
    if (tok.isOp(u"(")) {
        const int inner = nextSignificant(t, k + 1);
        if (inner >= 0 && t[inner].isWord(u"SELECT")) {
            for (const QueryBlock& b : queryBlocks(t)) {
                // Finds the block whose SELECT stands right behind the bracket. A scalar subquery
                // has one column, and that column's type is the type of the whole.
                if (b.select != inner) continue;
                const auto [lf, ll] = b.selectList();
                const auto items = splitTopLevel(t, lf, ll);
                if (items.size() != 1) return of(OracleType::Unknown);
                const SelectItem item = selectItem(t, items[0].first, items[0].second);
                // Without a name lookup, a bare column of a scalar subquery comes out Unknown;
                // literals and listed functions still get their type.
                return expressionType(t, item.first, item.exprEnd, {});
            }
            return of(OracleType::Unknown);
        }
        return expressionType(t, k + 1, end, names);
    }
    if (tok.isWord(u"CASE")) return caseType(t, k, end, names);
    if (tok.isWord(u"NULL")) return of(OracleType::Null);
    if (tok.isWord(u"SYSDATE") || tok.isWord(u"ORA_SYSDATE")) return of(OracleType::Date);
    if (tok.isWord(u"USER") || tok.isWord(u"ORA_USER")) return of(OracleType::Text);
    if (tok.isWord(u"ROWNUM")) return of(OracleType::Number);
    const int open = nextSignificant(t, k + 1);
    if (tok.kind == TokenKind::Word && open >= 0 && open <= end && t[open].isOp(u"(")) {
        const int close = matchingClose(t, open);
        if (close < 0) return of(OracleType::Unknown);
        return functionType(t, tok.text.toUpper(), open, close, names);
    }
    // A column: of a subquery the enclosing query reads, or of a table.
    if (names && (t[end].kind == TokenKind::Word || t[end].kind == TokenKind::QuotedIdent) && !isReservedWord(t[end]))
        return names(end == k ? QString() : nameOf(t[prevSignificant(t, prevSignificant(t, end - 1) - 1)]), nameOf(t[end]));
    return of(OracleType::Unknown);
}

// Oracle's rules for "+" and "-": a date moved by days stays a date, the
// difference of two dates is a number, a text is read as a number.
ExpressionType additive(const ExpressionType& a, const ExpressionType& b, bool subtract)
{
    const bool da = a.type == OracleType::Date, db = b.type == OracleType::Date;
    // NULL takes the type the operation would have had: SYSDATE - NULL is a Date, NULL - SYSDATE a
    // Number.
    if (a.type == OracleType::Null || b.type == OracleType::Null) return of(da || (db && !subtract) ? OracleType::Date : OracleType::Number);
    if (!isKnown(a) || !isKnown(b)) return of(OracleType::Unknown);
    // Oracle has no sum of two dates, so that case has no type.
    if (da && db) return of(subtract ? OracleType::Number : OracleType::Unknown);
    if (da || (db && !subtract)) return of(OracleType::Date);
    return of(OracleType::Number);
}

} // namespace

// The term's type is that of its first operand until closeTerm settles it. Anything that doesn't
// parse as operands joined by these operators, such as a comparison or an empty range, is Unknown.
ExpressionType expressionType(const Tokens& t, int first, int last, const NameTypes& names)
{
    // Terms joined by "+", "-" and "||" (one precedence, from the left), each
    // of operands joined by "*" and "/"; a "+" or "-" before an operand is its sign.
    ExpressionType acc, term;
    bool haveAcc = false, lastWasOperand = false, product = false, sign = false;
    int operands = 0;
    QString joinedBy;
    const auto closeTerm = [&] {
        ExpressionType e = term;
        // A product is a Number whatever its operands are. A sign makes one too, except that "-:P"
        // stays the parameter and an Unknown stays Unknown.
        if (product || (sign && e.type != OracleType::Unknown && e.type != OracleType::Parameter)) e = of(OracleType::Number);
        if (!haveAcc) acc = e;
        else if (joinedBy == u"||") acc = of(OracleType::Text);
        else acc = additive(acc, e, joinedBy == u"-");
        haveAcc = true;
        operands = 0;
        product = sign = false;
    };
    for (int k = nextSignificant(t, first); k >= 0 && k < last; k = nextSignificant(t, k + 1)) {
        const Token& tok = t[k];
        const bool additiveOp = tok.isOp(u"+") || tok.isOp(u"-") || tok.isOp(u"||");
        if (additiveOp || tok.isOp(u"*") || tok.isOp(u"/")) {
            if (!lastWasOperand) {
                if (tok.isOp(u"+") || tok.isOp(u"-")) { sign = true; continue; }
                return of(OracleType::Unknown);
            }
            lastWasOperand = false;
            if (!additiveOp) { product = true; continue; }
            // The term is closed before the new operator is stored, since closeTerm joins it with
            // the operator on its left. In "SYSDATE - D + 1" with D a date, "-" first gives a
            // Number, then "+" adds 1 to that.
            closeTerm();
            joinedBy = tok.text;
            continue;
        }
        if (tok.kind == TokenKind::Op && !tok.isOp(u"(")) return of(OracleType::Unknown);
        const int end = operandLast(t, k, last);
        if (end < 0 || end >= last) return of(OracleType::Unknown);
        if (operands++ == 0) term = operandType(t, k, end, names);
        lastWasOperand = true;
        // Goes on behind the whole operand, so operators inside its brackets, CASE or window are
        // not taken for this level's.
        k = end;
    }
    if (operands == 0) return of(OracleType::Unknown);
    closeTerm();
    return acc;
}

namespace {

struct BlockColumn {
    ResultColumn column;
    QString name;   // what an enclosing query calls it: the alias, or a name's last part
};

// A block's columns, worked out once per statement: each name an enclosing
// query reads from a subquery would otherwise type the whole subquery again.
using ColumnMemo = std::unordered_map<int, std::vector<BlockColumn>>;   // by the block's SELECT token

// Declared ahead because it and typeInFrom call each other: a block's columns may come from a
// subquery whose columns come from a deeper one.
const std::vector<BlockColumn>& blockColumns(const Tokens& t, const std::vector<QueryBlock>& blocks, const QueryBlock& b,
                                             ColumnMemo& memo);

// The type of a column that a query reads from a subquery of its FROM clause.
ExpressionType typeInFrom(const Tokens& t, const std::vector<QueryBlock>& blocks, const QueryBlock& b,
                          const QString& qualifier, const QString& name, ColumnMemo& memo)
{
    if (b.from < 0) return of(OracleType::Unknown);
    const auto [ff, fl] = b.body(b.from);
    for (int j = ff; j < fl; ++j) {
        if (!t[j].isOp(u"(")) continue;
        const int close = matchingClose(t, j);
        const int s = nextSignificant(t, j + 1);
        if (close < 0) break;
        const int alias = nextSignificant(t, close + 1);
        // Without a qualifier each subquery of the FROM clause is tried in order, and the first
        // that has a column of this name gives the type.
        const bool named = qualifier.isEmpty()
                        || (alias >= 0 && alias < fl && (t[alias].kind == TokenKind::Word || t[alias].kind == TokenKind::QuotedIdent)
                            && nameOf(t[alias]) == qualifier);
        if (named && s >= 0 && t[s].isWord(u"SELECT")) {
            for (const QueryBlock& inner : blocks) {
                if (inner.select != s) continue;
                for (const BlockColumn& c : blockColumns(t, blocks, inner, memo))
                    if (c.name == name) return c.column.type;
            }
        }
        // Skips the bracket's contents, so only subqueries standing directly in this FROM clause
        // are looked at, not those nested deeper.
        j = close;
    }
    return of(OracleType::Unknown);
}

const std::vector<BlockColumn>& blockColumns(const Tokens& t, const std::vector<QueryBlock>& blocks, const QueryBlock& b,
                                             ColumnMemo& memo)
{
    // The SELECT token's index identifies a block within one token list, so a memo must not be
    // carried over to another statement.
    if (const auto known = memo.find(b.select); known != memo.end()) return known->second;
    const auto [lf, ll] = b.selectList();
    std::vector<BlockColumn> columns;
    const NameTypes names = [&](const QString& q, const QString& n) { return typeInFrom(t, blocks, b, q, n, memo); };
    for (const auto& [f, l] : splitTopLevel(t, lf, ll)) {
        const int lastTok = prevSignificant(t, l - 1);
        if (lastTok >= 0 && t[lastTok].isOp(u"*")) {
            // What "*" stands for can't be told from the text, and the positions of the columns
            // after it would be unknown. The block then has no columns at all rather than a
            // partial list.
            columns.clear();
            break;
        }
        const SelectItem item = selectItem(t, f, l);
        BlockColumn c;
        c.column.type = expressionType(t, item.first, item.exprEnd, names);
        // A name (alias.column) is headed by its column; anything else by its text.
        const int a = nextSignificant(t, item.first);
        const int end = a < 0 ? -1 : operandLast(t, a, item.exprEnd);
        // The first operand must reach the end of the expression: A.B qualifies, "A + B" doesn't,
        // since its first operand ends at A.
        bool name = a >= 0 && end == prevSignificant(t, item.exprEnd - 1)
                 && (t[a].kind == TokenKind::Word || t[a].kind == TokenKind::QuotedIdent) && !isReservedWord(t[a]);
        for (int j = a; name && j <= end; ++j) name = !t[j].isOp(u"(");
        // These two look like column names but are values Oracle computes, so they take the
        // heading of an expression.
        if (name && end == a && (t[a].isWord(u"SYSDATE") || t[a].isWord(u"USER"))) name = false;
        if (name) {
            const Token& part = t[end];
            c.name = part.kind == TokenKind::Word ? part.text.toUpper() : unquote(part);
        }
        if (!item.alias.isEmpty()) {
            // The alias is also the only name by which an enclosing query can find a computed
            // column; without one its name stays empty.
            c.column.heading = c.name = item.alias;
        } else if (name) {
            c.column.plainColumn = true;
            c.column.heading = c.name;
        } else {
            for (int j = item.first; j < item.exprEnd; ++j)
                if (t[j].isSignificant()) c.column.heading += t[j].text;
            c.column.heading = c.column.heading.toUpper();
            // Removes the spaces left inside tokens, too: "nvl(a, 'x y')" is headed NVL(A,'XY').
            c.column.heading.remove(u' ');
        }
        columns.push_back(c);
    }
    // Stored only when complete. References into an unordered_map survive later insertions, so
    // those held by callers further up the recursion stay valid.
    return memo.emplace(b.select, std::move(columns)).first->second;
}

} // namespace

// Returns an empty list for a statement that doesn't begin with SELECT, WITH included, and for an
// outer select list containing "*". Callers must take empty as "not known", not as a query without
// columns.
std::vector<ResultColumn> resultColumns(const Tokens& t)
{
    const int first = nextSignificant(t, 0);
    if (first < 0 || !t[first].isWord(u"SELECT")) return {};
    const std::vector<QueryBlock> blocks = queryBlocks(t);
    if (blocks.empty()) return {};
    std::vector<ResultColumn> out;
    // Lives for this one call, shared by all the blocks of the statement.
    ColumnMemo memo;
    for (const BlockColumn& c : blockColumns(t, blocks, blocks.front(), memo)) out.push_back(c.column);
    return out;
}

} // namespace embedded::engine
