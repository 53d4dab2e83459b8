#include "OracleRewrite.h"

#include "ServerContract.h"

#include "platform/data/DatabaseError.h"
#include "platform/data/SqlTokenizer.h"

#include <QSet>

namespace embedded::engine {

using namespace data::sql;
using data::DatabaseError;

namespace {

Token word(const QString& s) { return {TokenKind::Word, s}; }
Token op(const QString& s) { return {TokenKind::Op, s}; }
Token space() { return {TokenKind::Space, QStringLiteral(" ")}; }

[[noreturn]] void fail(const QString& message) { throw DatabaseError(message); }

void refuseOuterJoinMark(const Tokens& t)
{
    for (int i = 0; i < int(t.size()); ++i) {
        if (!t[i].isOp(u"(")) continue;
        const int p = nextSignificant(t, i + 1);
        const int c = p < 0 ? -1 : nextSignificant(t, p + 1);
        if (p >= 0 && c >= 0 && t[p].isOp(u"+") && t[c].isOp(u")"))
            fail(QStringLiteral("The outer-join mark (+) is not supported by the embedded engine; "
                                "write the join as LEFT JOIN ... ON ..."));
    }
}

// Significant tokens from `from` on, as indices.
std::vector<int> significant(const Tokens& t, int from = 0)
{
    std::vector<int> out;
    for (int i = from; i < int(t.size()); ++i)
        if (t[i].isSignificant()) out.push_back(i);
    return out;
}

// Reads a dotted name starting at token i. Returns the index of its last part
// and fills the dotted upper-case name; parts are Words or quoted identifiers.
int readChain(const Tokens& t, int i, QString* dotted, bool* allWords)
{
    int last = i;
    *dotted = t[i].kind == TokenKind::Word ? t[i].text.toUpper() : unquote(t[i]);
    *allWords = t[i].kind == TokenKind::Word;
    for (;;) {
        const int dot = nextSignificant(t, last + 1);
        if (dot < 0 || !t[dot].isOp(u".")) break;
        const int part = nextSignificant(t, dot + 1);
        if (part < 0 || (t[part].kind != TokenKind::Word && t[part].kind != TokenKind::QuotedIdent)) break;
        *allWords = *allWords && t[part].kind == TokenKind::Word;
        *dotted += QLatin1Char('.') + (t[part].kind == TokenKind::Word ? t[part].text.toUpper() : unquote(t[part]));
        last = part;
    }
    return last;
}

Rewritten setRole(const Tokens& t)
{
    const auto s = significant(t);
    auto bad = [] { fail(QStringLiteral("ORA-00922: missing or invalid option (expected SET ROLE <role> IDENTIFIED BY <password>)")); };
    if (s.size() < 6 || s.size() > 7) bad();
    const Token& role = t[s[2]];
    const Token& pw = t[s[5]];
    if (!t[s[3]].isWord(u"IDENTIFIED") || !t[s[4]].isWord(u"BY")) bad();
    if (role.kind != TokenKind::Word && role.kind != TokenKind::QuotedIdent) bad();
    if (pw.kind != TokenKind::Word && pw.kind != TokenKind::QuotedIdent && pw.kind != TokenKind::Number) bad();
    if (s.size() == 7 && !t[s[6]].isOp(u";")) bad();
    Rewritten r;
    r.kind = Rewritten::Kind::SetRole;
    r.role = role.kind == TokenKind::Word ? role.text.toUpper() : unquote(role);
    r.password = unquote(pw);
    return r;
}

// "BEGIN pkg.proc(args); END;" -> "SELECT pkg.proc(args)". Only one call of a
// known routine fits in a SELECT; anything else is refused.
Tokens plsqlCall(const Tokens& t, const RoutineCatalog& routines)
{
    const auto notSupported = [] {
        fail(QStringLiteral("The embedded engine runs a PL/SQL block only when it holds one call of a server routine"));
    };
    const int begin = nextSignificant(t, 0);
    const int name = nextSignificant(t, begin + 1);
    if (name < 0 || t[name].kind != TokenKind::Word) notSupported();
    QString dotted;
    bool allWords = false;
    int last = readChain(t, name, &dotted, &allWords);
    if (!allWords || !routines.contains(dotted))
        fail(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(dotted));
    int k = nextSignificant(t, last + 1);
    if (k >= 0 && t[k].isOp(u"(")) {
        last = matchingClose(t, k);
        if (last < 0) notSupported();
        k = nextSignificant(t, last + 1);
    }
    if (k < 0 || !t[k].isOp(u";")) notSupported();
    const int end = nextSignificant(t, k + 1);
    if (end < 0 || !t[end].isWord(u"END")) notSupported();
    const int tail = nextSignificant(t, end + 1);
    if (tail >= 0 && !(t[tail].isOp(u";") && nextSignificant(t, tail + 1) < 0)) notSupported();

    Tokens out;
    out.insert(out.end(), t.begin(), t.begin() + begin);
    out.push_back(word(QStringLiteral("SELECT")));
    out.push_back(space());
    out.insert(out.end(), t.begin() + name, t.begin() + last + 1);
    return out;
}

Tokens deleteWithoutFrom(Tokens t)
{
    const int del = nextSignificant(t, 0);
    const int next = nextSignificant(t, del + 1);
    if (next >= 0 && !t[next].isWord(u"FROM"))
        t.insert(t.begin() + del + 1, {space(), word(QStringLiteral("FROM"))});
    return t;
}

// Names, package calls, clock and user; '' as NULL.
Tokens rewriteNames(const Tokens& t, const RoutineCatalog& routines)
{
    Tokens out;
    out.reserve(t.size() + 8);
    for (int i = 0; i < int(t.size()); ++i) {
        const Token& tok = t[i];
        if (tok.kind == TokenKind::String && tok.text == u"''") {
            out.push_back(word(QStringLiteral("NULL")));
            continue;
        }
        if (tok.kind != TokenKind::Word && tok.kind != TokenKind::QuotedIdent) {
            out.push_back(tok);
            continue;
        }
        QString dotted;
        bool allWords = false;
        const int last = readChain(t, i, &dotted, &allWords);
        const int after = nextSignificant(t, last + 1);
        const bool called = after >= 0 && t[after].isOp(u"(");
        const int before = prevSignificant(t, i - 1);
        const bool qualified = before >= 0 && t[before].isOp(u".");
        if (allWords && !qualified && routines.contains(dotted)) {
            out.push_back(word(sqlFunctionName(dotted)));
            if (!called) { out.push_back(op(QStringLiteral("("))); out.push_back(op(QStringLiteral(")"))); }
            i = last;
            continue;
        }
        if (tok.kind == TokenKind::Word && last == i && !qualified && !called
            && (dotted == u"SYSDATE" || dotted == u"USER")) {
            out.push_back(word(dotted == u"SYSDATE" ? QStringLiteral("ORA_SYSDATE") : QStringLiteral("ORA_USER")));
            out.push_back(op(QStringLiteral("(")));
            out.push_back(op(QStringLiteral(")")));
            continue;
        }
        out.push_back(tok.kind == TokenKind::Word ? word(tok.text.toUpper()) : tok);
    }
    return out;
}

bool isKeywordBeforeParen(const Token& t)
{
    static const QSet<QString> keywords = {
        QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("WHEN"),
        QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("IN"), QStringLiteral("EXISTS"),
        QStringLiteral("SELECT"), QStringLiteral("WHERE"), QStringLiteral("ON"), QStringLiteral("FROM"),
        QStringLiteral("BY"), QStringLiteral("AS"), QStringLiteral("IS"), QStringLiteral("LIKE"),
        QStringLiteral("UNION"), QStringLiteral("ALL"), QStringLiteral("DISTINCT"), QStringLiteral("CASE"),
        QStringLiteral("VALUES"), QStringLiteral("HAVING"), QStringLiteral("RETURN"), QStringLiteral("SET")};
    return keywords.contains(t.text.toUpper());
}

// Start of the operand that ends just before the "||" at `opIndex`.
int operandStart(const Tokens& t, int opIndex)
{
    int k = prevSignificant(t, opIndex - 1);
    if (k < 0) return -1;
    if (t[k].isOp(u")")) {
        int o = matchingOpen(t, k);
        if (o < 0) return -1;
        int p = prevSignificant(t, o - 1);
        if (p < 0 || (t[p].kind != TokenKind::Word && t[p].kind != TokenKind::QuotedIdent) || isKeywordBeforeParen(t[p]))
            return o;
        // "f(x) OVER (...)": the operand starts at the function.
        if (t[p].isWord(u"OVER")) {
            const int call = prevSignificant(t, p - 1);
            if (call >= 0 && t[call].isOp(u")")) return operandStart(t, call + 1);
        }
        k = p;
    } else if (t[k].isWord(u"END")) {
        int depth = 0;
        for (int i = k; i >= 0; --i) {
            if (t[i].isWord(u"END")) ++depth;
            else if (t[i].isWord(u"CASE") && --depth == 0) return i;
        }
        return -1;
    } else if (t[k].kind == TokenKind::String || t[k].kind == TokenKind::Number || t[k].kind == TokenKind::Param) {
        return k;
    } else if (t[k].kind != TokenKind::Word && t[k].kind != TokenKind::QuotedIdent && !t[k].isOp(u"*")) {
        return -1;
    }
    // Walk back over a dotted name.
    for (;;) {
        const int dot = prevSignificant(t, k - 1);
        if (dot < 0 || !t[dot].isOp(u".")) return k;
        const int part = prevSignificant(t, dot - 1);
        if (part < 0 || (t[part].kind != TokenKind::Word && t[part].kind != TokenKind::QuotedIdent)) return k;
        k = part;
    }
}

// Last token of the operand that starts at the first significant token from `from`.
int operandEnd(const Tokens& t, int from, int* start)
{
    int k = nextSignificant(t, from);
    if (k < 0) return -1;
    *start = k;
    if (t[k].isOp(u"+") || t[k].isOp(u"-")) {
        k = nextSignificant(t, k + 1);
        if (k < 0) return -1;
    }
    if (t[k].isOp(u"(")) return matchingClose(t, k);
    if (t[k].isWord(u"CASE")) {
        int depth = 0;
        for (int i = k; i < int(t.size()); ++i) {
            if (t[i].isWord(u"CASE")) ++depth;
            else if (t[i].isWord(u"END") && --depth == 0) return i;
        }
        return -1;
    }
    if (t[k].kind == TokenKind::String || t[k].kind == TokenKind::Number || t[k].kind == TokenKind::Param) return k;
    if (t[k].kind != TokenKind::Word && t[k].kind != TokenKind::QuotedIdent) return -1;
    QString dotted;
    bool allWords = false;
    int last = readChain(t, k, &dotted, &allWords);
    const int after = nextSignificant(t, last + 1);
    if (after >= 0 && t[after].isOp(u"(") && t[last].kind == TokenKind::Word) {
        const int close = matchingClose(t, after);
        const int over = close < 0 ? -1 : nextSignificant(t, close + 1);
        if (over >= 0 && t[over].isWord(u"OVER")) {
            const int open = nextSignificant(t, over + 1);
            if (open >= 0 && t[open].isOp(u"(")) return matchingClose(t, open);
        }
        return close;
    }
    return last;
}

bool isSessionDateLiteral(const Token& t)
{
    if (t.kind != TokenKind::String || t.text.size() < 10) return false;
    const QStringView body = QStringView(t.text).mid(1, t.text.size() - 2);
    const auto parts = body.split(u'/');
    if (parts.size() != 3 || parts[2].size() != 4) return false;
    for (const auto& p : parts) {
        if (p.isEmpty() || p.size() > 4) return false;
        for (QChar ch : p)
            if (!ch.isDigit()) return false;
    }
    return parts[0].size() <= 2 && parts[1].size() <= 2;
}

bool isComparison(const Token& t)
{
    return t.kind == TokenKind::Op
        && (t.text == u"=" || t.text == u"<>" || t.text == u"!=" || t.text == u"<" || t.text == u"<="
            || t.text == u">" || t.text == u">=");
}

// Oracle reads "DATA = '05/03/2026'" through the session's date format when
// DATA is a date. A column compared with such a text gets the text through
// ORA_IMPLICIT_DATE, which converts it only when the column's value is a date.
Tokens implicitDateLiterals(Tokens t)
{
    for (int i = 0; i < int(t.size()); ++i) {
        if (!isSessionDateLiteral(t[i])) continue;
        const int cmp = prevSignificant(t, i - 1);
        int other = -1, from = -1;
        if (cmp >= 0 && isComparison(t[cmp])) {
            other = prevSignificant(t, cmp - 1);
            if (other < 0 || (t[other].kind != TokenKind::Word && t[other].kind != TokenKind::QuotedIdent)) continue;
            from = operandStart(t, cmp);
            if (from < 0) continue;
        } else {
            const int c2 = nextSignificant(t, i + 1);
            if (c2 < 0 || !isComparison(t[c2])) continue;
            const int start = nextSignificant(t, c2 + 1);
            if (start < 0 || (t[start].kind != TokenKind::Word && t[start].kind != TokenKind::QuotedIdent)) continue;
            QString dotted;
            bool allWords = false;
            other = readChain(t, start, &dotted, &allWords);
            const int after = nextSignificant(t, other + 1);
            if (after >= 0 && t[after].isOp(u"(")) continue;   // a function call, not a column
            from = start;
        }
        if (t[from].isWord(u"NULL") || t[other].isOp(u")")) continue;
        Tokens call{word(QStringLiteral("ORA_IMPLICIT_DATE")), op(QStringLiteral("("))};
        call.insert(call.end(), t.begin() + from, t.begin() + other + 1);
        call.push_back(op(QStringLiteral(",")));
        call.push_back(space());
        call.push_back(t[i]);
        call.push_back(op(QStringLiteral(")")));
        t.erase(t.begin() + i);
        t.insert(t.begin() + i, call.begin(), call.end());
        i += int(call.size()) - 1;
    }
    return t;
}

// "a || b || c" -> "ORA_CONCAT(a, b, c)": Oracle skips NULL operands.
// SQLite's "||" binds tighter than any other binary operator, so each
// operand is one unary expression.
Tokens rewriteConcat(Tokens t)
{
    for (;;) {
        int first = -1;
        for (int i = 0; i < int(t.size()); ++i)
            if (t[i].isOp(u"||")) { first = i; break; }
        if (first < 0) return t;
        const auto cannot = [] { fail(QStringLiteral("The embedded engine cannot read the operands of '||'")); };
        int left = operandStart(t, first);
        if (left < 0) cannot();
        // On Oracle "*" and "/" bind tighter than "||": "'n=' || 6 / 2" is "n=3".
        const auto multiplicative = [&t](int k) { return k >= 0 && (t[k].isOp(u"*") || t[k].isOp(u"/")); };
        for (int p = prevSignificant(t, left - 1); multiplicative(p); p = prevSignificant(t, left - 1)) {
            const int s = operandStart(t, p);
            if (s < 0) cannot();
            left = s;
        }
        std::vector<std::pair<int, int>> operands{{left, prevSignificant(t, first - 1)}};
        int pos = first;
        for (;;) {
            int s = -1;
            int e = operandEnd(t, pos + 1, &s);
            if (e < 0) cannot();
            for (int n = nextSignificant(t, e + 1); multiplicative(n); n = nextSignificant(t, e + 1)) {
                int ignored = -1;
                e = operandEnd(t, n + 1, &ignored);
                if (e < 0) cannot();
            }
            operands.emplace_back(s, e);
            const int n = nextSignificant(t, e + 1);
            if (n < 0 || !t[n].isOp(u"||")) break;
            pos = n;
        }
        Tokens call{word(QStringLiteral("ORA_CONCAT")), op(QStringLiteral("("))};
        for (size_t k = 0; k < operands.size(); ++k) {
            if (k) { call.push_back(op(QStringLiteral(","))); call.push_back(space()); }
            call.insert(call.end(), t.begin() + operands[k].first, t.begin() + operands[k].second + 1);
        }
        call.push_back(op(QStringLiteral(")")));
        const int end = operands.back().second;
        t.erase(t.begin() + left, t.begin() + end + 1);
        t.insert(t.begin() + left, call.begin(), call.end());
    }
}

// "a / b" -> "a * 1.0 / b": Oracle divides whole numbers exactly (7 / 2 is
// 3.5, 1 / 24 an hour), SQLite would truncate. "*" and "/" share one
// precedence and group left, so the product changes nothing else.
Tokens realDivision(Tokens t)
{
    for (int i = 0; i < int(t.size()); ++i) {
        if (!t[i].isOp(u"/")) continue;
        const Tokens times{op(QStringLiteral("*")), space(), {TokenKind::Number, QStringLiteral("1.0")}, space()};
        t.insert(t.begin() + i, times.begin(), times.end());
        i += int(times.size());
    }
    return t;
}

// A column chain (alias.column, or just column) of Words from token i: its
// tokens, or an empty list when token i does not start one.
Tokens columnChain(const Tokens& t, int i, int* last)
{
    if (i < 0 || t[i].kind != TokenKind::Word) return {};
    QString dotted;
    bool allWords = false;
    *last = readChain(t, i, &dotted, &allWords);
    if (!allWords) return {};
    Tokens out;
    for (int k = i; k <= *last; ++k)
        if (t[k].isSignificant()) out.push_back(t[k]);
    return out;
}

bool endsCondition(const Tokens& t, int i)
{
    if (i < 0) return true;
    static const char16_t* const words[] = {u"JOIN", u"INNER", u"LEFT", u"RIGHT", u"FULL", u"CROSS", u"WHERE", u"AND",
                                            u"OR", u"GROUP", u"ORDER", u"UNION", u"MINUS", u"INTERSECT", u"HAVING"};
    for (const char16_t* w : words)
        if (t[i].isWord(w)) return true;
    return t[i].isOp(u")") || t[i].isOp(u";");
}

// "ON x = NVL(a, b)" -> "ON x = NVL(a, b) AND (a = x OR b = x)". The added
// condition follows from the first (NVL gives a or b), so the result is the
// same in every case, NULL included; it lets SQLite reach the table of a and b
// through an index on each column, where NVL(a, b) itself can use none. Only
// for a whole condition between ON, WHERE or AND and the end of the condition.
Tokens nvlJoinAlternatives(Tokens t)
{
    for (int i = 0; i < int(t.size()); ++i) {
        if (!t[i].isWord(u"NVL")) continue;
        const int eq = prevSignificant(t, i - 1);
        const int open = nextSignificant(t, i + 1);
        if (eq < 0 || !t[eq].isOp(u"=") || open < 0 || !t[open].isOp(u"(")) continue;
        // x: the chain before "=", itself right after ON, WHERE or AND.
        int xStart = prevSignificant(t, eq - 1);
        while (xStart >= 0) {
            const int dot = prevSignificant(t, xStart - 1);
            const int part = dot < 0 ? -1 : prevSignificant(t, dot - 1);
            if (dot < 0 || !t[dot].isOp(u".") || part < 0 || t[part].kind != TokenKind::Word) break;
            xStart = part;
        }
        int xEnd = -1, aEnd = -1, bEnd = -1;
        const Tokens x = columnChain(t, xStart, &xEnd);
        if (x.empty() || xEnd != prevSignificant(t, eq - 1)) continue;
        const int before = prevSignificant(t, xStart - 1);
        if (before < 0 || !(t[before].isWord(u"ON") || t[before].isWord(u"WHERE") || t[before].isWord(u"AND"))) continue;
        const Tokens a = columnChain(t, nextSignificant(t, open + 1), &aEnd);
        if (a.empty()) continue;
        const int comma = nextSignificant(t, aEnd + 1);
        if (comma < 0 || !t[comma].isOp(u",")) continue;
        const Tokens b = columnChain(t, nextSignificant(t, comma + 1), &bEnd);
        if (b.empty()) continue;
        const int close = nextSignificant(t, bEnd + 1);
        if (close < 0 || !t[close].isOp(u")") || !endsCondition(t, nextSignificant(t, close + 1))) continue;

        Tokens extra{space(), word(QStringLiteral("AND")), space(), op(QStringLiteral("("))};
        const auto equals = [&](const Tokens& lhs) {
            extra.insert(extra.end(), lhs.begin(), lhs.end());
            extra.insert(extra.end(), {space(), op(QStringLiteral("=")), space()});
            extra.insert(extra.end(), x.begin(), x.end());
        };
        equals(a);
        extra.insert(extra.end(), {space(), word(QStringLiteral("OR")), space()});
        equals(b);
        extra.push_back(op(QStringLiteral(")")));
        t.insert(t.begin() + close + 1, extra.begin(), extra.end());
        i = close + int(extra.size());
    }
    return t;
}

// Oracle sorts NULL as the greatest value: last going up, first going down.
// SQLite does the opposite, so each sort key without its own NULLS gets one.
Tokens oracleNullOrder(Tokens t)
{
    for (int i = 0; i < int(t.size()); ++i) {
        if (!t[i].isWord(u"ORDER")) continue;
        const int by = nextSignificant(t, i + 1);
        if (by < 0 || !t[by].isWord(u"BY")) continue;
        int keyStart = by + 1;
        int depth = 0;
        bool hasNulls = false;
        int lastSig = -1;
        for (int j = by + 1; j <= int(t.size()); ++j) {
            const bool atEnd = j == int(t.size());
            bool endsKey = atEnd;
            bool endsClause = atEnd;
            if (!atEnd) {
                const Token& k = t[j];
                if (k.isOp(u"(")) ++depth;
                else if (k.isOp(u")")) {
                    if (depth == 0) endsKey = endsClause = true;
                    else --depth;
                } else if (depth == 0 && k.isOp(u",")) endsKey = true;
                else if (depth == 0 && (k.isOp(u";") || k.isWord(u"FOR") || k.isWord(u"OFFSET") || k.isWord(u"FETCH")
                                        || k.isWord(u"LIMIT")))
                    endsKey = endsClause = true;
                else if (depth == 0 && k.isWord(u"NULLS")) hasNulls = true;
            }
            if (!endsKey) {
                if (t[j].isSignificant()) lastSig = j;
                continue;
            }
            if (lastSig >= keyStart && !hasNulls) {
                const bool desc = t[lastSig].isWord(u"DESC");
                const Tokens nulls{space(), word(QStringLiteral("NULLS")), space(),
                                   word(desc ? QStringLiteral("FIRST") : QStringLiteral("LAST"))};
                t.insert(t.begin() + lastSig + 1, nulls.begin(), nulls.end());
                j += int(nulls.size());
            }
            if (endsClause) { i = j; break; }
            keyStart = j + 1;
            hasNulls = false;
            lastSig = -1;
        }
    }
    return t;
}

} // namespace

Rewritten rewriteForEmbedded(const QString& oracleSql, const RoutineCatalog& routines)
{
    Tokens t = tokenize(oracleSql);
    refuseOuterJoinMark(t);
    const int f = nextSignificant(t, 0);
    if (f >= 0 && t[f].isWord(u"SET")) {
        const int n = nextSignificant(t, f + 1);
        if (n >= 0 && t[n].isWord(u"ROLE")) return setRole(t);
    }
    if (f >= 0 && (t[f].isWord(u"BEGIN") || t[f].isWord(u"DECLARE"))) {
        if (t[f].isWord(u"DECLARE"))
            fail(QStringLiteral("The embedded engine runs a PL/SQL block only when it holds one call of a server routine"));
        t = plsqlCall(t, routines);
    } else if (f >= 0 && t[f].isWord(u"DELETE")) {
        t = deleteWithoutFrom(std::move(t));
    }
    t = rewriteNames(t, routines);
    t = rewriteConcat(std::move(t));
    t = implicitDateLiterals(std::move(t));
    t = realDivision(std::move(t));
    t = oracleNullOrder(std::move(t));
    t = nvlJoinAlternatives(std::move(t));
    Rewritten r;
    r.sql = joinSeparated(t);
    return r;
}

} // namespace embedded::engine
