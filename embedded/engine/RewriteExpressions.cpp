#include "RewriteExpressions.h"

#include "QueryBlocks.h"
#include "RewriteTokens.h"

#include <QList>
#include <QSet>

namespace embedded::engine {

using namespace data::sql;

namespace {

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

// A "+" or "-" with an operand before it; otherwise it is a sign.
bool isBinary(const Tokens& t, int op)
{
    if (t[op].isOp(u"||")) return true;
    const int p = prevSignificant(t, op - 1);
    return p >= 0 && endsOperand(t[p]);
}

// First token of the term (signs and "*", "/" included) that ends before `op`.
int termStart(const Tokens& t, int op)
{
    int k = operandStart(t, op);
    if (k < 0) missingExpression();
    for (;;) {
        const int p = prevSignificant(t, k - 1);
        if (p < 0) return k;
        if (isMultiplicative(t[p])) {
            k = operandStart(t, p);
            if (k < 0) missingExpression();
        } else if ((t[p].isOp(u"+") || t[p].isOp(u"-")) && !isBinary(t, p)) {
            k = p;
        } else {
            return k;
        }
    }
}

// Last token of the term that starts after `op`; *start gets its first token.
int termEnd(const Tokens& t, int op, int* start)
{
    int k = nextSignificant(t, op + 1);
    if (k < 0) missingExpression();
    *start = k;
    while (t[k].isOp(u"+") || t[k].isOp(u"-")) {   // signs
        k = nextSignificant(t, k + 1);
        if (k < 0) missingExpression();
    }
    int ignored = -1;
    int e = operandEnd(t, k, &ignored);
    if (e < 0) missingExpression();
    for (int n = nextSignificant(t, e + 1); n >= 0 && isMultiplicative(t[n]); n = nextSignificant(t, e + 1)) {
        e = operandEnd(t, n + 1, &ignored);
        if (e < 0) missingExpression();
    }
    return e;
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

} // namespace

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

// "+", "-" and "||" share one precedence on Oracle and group left:
// "a - b || c + d" is "((a - b) || c) + d". Each chain becomes calls:
// ORA_ADD and ORA_SUB (dates and texts as Oracle treats them), ORA_CONCAT
// (which skips NULL) for each run of "||".
Tokens rewriteAdditive(Tokens t)
{
    int from = 0;
    for (;;) {
        int first = -1;
        for (int i = from; i < int(t.size()); ++i)
            if (isAdditive(t[i]) && isBinary(t, i)) { first = i; break; }
        if (first < 0) return t;
        const int left = termStart(t, first);
        Tokens expr(t.begin() + left, t.begin() + prevSignificant(t, first - 1) + 1);
        std::vector<Tokens> concat;   // the operands of a run of "||" not yet closed
        const auto closeConcat = [&] {
            if (concat.empty()) return;
            expr = call(QStringLiteral("ORA_CONCAT"), concat);
            concat.clear();
        };
        int end = -1;
        for (int opIndex = first;;) {
            int s = -1;
            end = termEnd(t, opIndex, &s);
            Tokens operand(t.begin() + s, t.begin() + end + 1);
            if (t[opIndex].isOp(u"||")) {
                if (concat.empty()) concat.push_back(expr);
                concat.push_back(std::move(operand));
            } else {
                closeConcat();
                expr = call(t[opIndex].isOp(u"+") ? QStringLiteral("ORA_ADD") : QStringLiteral("ORA_SUB"), {expr, operand});
            }
            const int n = nextSignificant(t, end + 1);
            if (n < 0 || !isAdditive(t[n])) break;
            opIndex = n;
        }
        closeConcat();
        t.erase(t.begin() + left, t.begin() + end + 1);
        t.insert(t.begin() + left, expr.begin(), expr.end());
        from = left;
    }
}

// "a / b" -> "a * 1.0 / ORA_DIVISOR(b)": Oracle divides whole numbers
// exactly (7 / 2 is 3.5, 1 / 24 an hour), SQLite would truncate; and a zero
// divisor is ORA-01476 where SQLite gives NULL. "*" and "/" share one
// precedence and group left, so the product changes nothing else.
Tokens realDivision(Tokens t)
{
    for (int i = 0; i < int(t.size()); ++i) {
        if (!t[i].isOp(u"/")) continue;
        int s = -1;
        const int e = operandEnd(t, i + 1, &s);
        if (e < 0) missingExpression();
        // A number written in the statement needs no check unless it is zero.
        if (s != e || t[s].kind != TokenKind::Number || t[s].text.toDouble() == 0) {
            const Tokens divisor = call(QStringLiteral("ORA_DIVISOR"), {Tokens(t.begin() + s, t.begin() + e + 1)});
            t.erase(t.begin() + s, t.begin() + e + 1);
            t.insert(t.begin() + s, divisor.begin(), divisor.end());
        }
        const Tokens times{op(QStringLiteral("*")), space(), {TokenKind::Number, QStringLiteral("1.0")}, space()};
        t.insert(t.begin() + i, times.begin(), times.end());
        i += int(times.size());
    }
    return t;
}

// "'10' = 10", ":p = 0": Oracle compares a text with a number as numbers,
// converting the text (ORA-01722 when it is none). A literal or parameter
// compared with a number literal gets TO_NUMBER; a column keeps its type,
// which SQLite's column affinity already compares as Oracle does for numbers.
Tokens numericComparisons(Tokens t)
{
    const auto standsAlone = [&t](int k, bool before) {
        const int n = before ? prevSignificant(t, k - 1) : nextSignificant(t, k + 1);
        return n < 0 || !(isMultiplicative(t[n]) || t[n].isOp(u".") || t[n].isOp(u"+") || t[n].isOp(u"-"));
    };
    const auto isTextOrParam = [](const Token& k) { return k.kind == TokenKind::String || k.kind == TokenKind::Param; };
    for (int i = 0; i < int(t.size()); ++i) {
        if (!isComparison(t[i])) continue;
        const int l = prevSignificant(t, i - 1);
        int r = nextSignificant(t, i + 1);
        if (l < 0 || r < 0) continue;
        int rNumber = r;
        if ((t[r].isOp(u"-") || t[r].isOp(u"+")) && nextSignificant(t, r + 1) >= 0) rNumber = nextSignificant(t, r + 1);
        int wrap = -1;
        if (isTextOrParam(t[l]) && standsAlone(l, true) && t[rNumber].kind == TokenKind::Number && standsAlone(rNumber, false))
            wrap = l;
        else if (t[l].kind == TokenKind::Number && standsAlone(l, false) && isTextOrParam(t[r]) && standsAlone(r, false))
            wrap = r;
        if (wrap < 0) continue;
        const Tokens converted = call(QStringLiteral("TO_NUMBER"), {Tokens{t[wrap]}});
        t.erase(t.begin() + wrap);
        t.insert(t.begin() + wrap, converted.begin(), converted.end());
        i += int(converted.size()) - 1;
    }
    return t;
}

// "ON x = NVL(a, b)" -> "ON x = NVL(a, b) AND (a = x OR b = x)". The added
// condition follows from the first (NVL gives a or b), so the result is the
// same in every case, NULL included; it lets SQLite reach the table of a and b
// through an index on each column, where NVL(a, b) itself can use none. Only
// for a whole condition between ON, WHERE or AND and the end of the condition.
Tokens nvlJoinAlternatives(Tokens t)
{
    forEachCall(t, {u"NVL"}, ScanOrder::LeftToRight, [&t](const Call& c) {
        const int eq = prevSignificant(t, c.name - 1);
        if (eq < 0 || !t[eq].isOp(u"=")) return;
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
        if (x.empty() || xEnd != prevSignificant(t, eq - 1)) return;
        const int before = prevSignificant(t, xStart - 1);
        if (before < 0 || !(t[before].isWord(u"ON") || t[before].isWord(u"WHERE") || t[before].isWord(u"AND"))) return;
        const Tokens a = columnChain(t, nextSignificant(t, c.open + 1), &aEnd);
        if (a.empty()) return;
        const int comma = nextSignificant(t, aEnd + 1);
        if (comma < 0 || !t[comma].isOp(u",")) return;
        const Tokens b = columnChain(t, nextSignificant(t, comma + 1), &bEnd);
        if (b.empty()) return;
        if (nextSignificant(t, bEnd + 1) != c.close || !endsCondition(t, nextSignificant(t, c.close + 1))) return;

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
        t.insert(t.begin() + c.close + 1, extra.begin(), extra.end());
    });
    return t;
}

namespace {

// The top-level "," of a two-argument call, or -1.
int onlyComma(const Tokens& t, const Call& c)
{
    int depth = 0, comma = -1;
    for (int i = c.open + 1; i < c.close; ++i) {
        if (t[i].isOp(u"(")) {
            ++depth;
        } else if (t[i].isOp(u")")) {
            --depth;
        } else if (depth == 0 && t[i].isOp(u",")) {
            if (comma >= 0) return -1;
            comma = i;
        }
    }
    return comma;
}

// Whether the significant tokens from `first` up to `last` (excluded) are one
// value that cannot raise an error: a literal, a parameter, a column, or an
// IFNULL of two such.
bool harmless(const Tokens& t, int first, int last)
{
    if (first < 0 || first >= last) return false;
    int end = first;
    const TokenKind kind = t[first].kind;
    if (kind == TokenKind::String || kind == TokenKind::Number || kind == TokenKind::Param) {
        end = first;
    } else if (t[first].isWord(u"IFNULL")) {
        const std::optional<Call> inner = callAt(t, first);
        if (!inner) return false;
        const int comma = onlyComma(t, *inner);
        if (comma < 0 || !harmless(t, nextSignificant(t, inner->open + 1), comma)
            || !harmless(t, nextSignificant(t, comma + 1), inner->close))
            return false;
        end = inner->close;
    } else if (columnChain(t, first, &end).empty()) {
        return false;
    }
    return nextSignificant(t, end + 1) == last;
}

} // namespace

// "NVL(a, b)" -> "IFNULL(a, b)": the same value (a unless it is NULL, b then,
// neither converted), worked out by the statement's own code instead of a
// function call for each row. Oracle works out both arguments of NVL, so an
// error in b counts even when a is not NULL, where IFNULL looks at b only when
// needed: only a b that can raise none is taken (see harmless), and only a
// call of two arguments, so another keeps NVL and Oracle's error for it.
Tokens nativeNvl(Tokens t)
{
    forEachCall(t, {u"NVL"}, ScanOrder::RightToLeft, [&t](const Call& c) {
        if (c.qualified) return;
        const int comma = onlyComma(t, c);
        if (comma < 0 || nextSignificant(t, c.open + 1) == comma) return;
        if (harmless(t, nextSignificant(t, comma + 1), c.close))
            t[c.name] = word(QStringLiteral("IFNULL"));
    });
    return t;
}

} // namespace embedded::engine
