#include "TypedComparisons.h"

#include "ExpressionTypes.h"

#include "platform/data/DatabaseError.h"

namespace embedded::engine {

using namespace data::sql;

namespace {

bool isComparison(const Token& t)
{
    return t.kind == TokenKind::Op
        && (t.text == u"=" || t.text == u"<>" || t.text == u"!=" || t.text == u"<" || t.text == u"<="
            || t.text == u">" || t.text == u">=");
}

bool isBoundary(const Token& t)
{
    static const char16_t* const words[] = {u"AND", u"OR", u"NOT", u"WHERE", u"ON", u"WHEN", u"HAVING", u"THEN",
                                            u"ELSE", u"END", u"SELECT", u"CASE", u"FROM", u"GROUP", u"ORDER", u"BY",
                                            u"UNION", u"MINUS", u"INTERSECT", u"JOIN", u"INNER", u"LEFT", u"RIGHT",
                                            u"FULL", u"CROSS", u"BETWEEN", u"IN", u"LIKE", u"IS", u"ESCAPE", u"RETURN"};
    if (t.kind == TokenKind::Word) {
        for (const char16_t* w : words)
            if (t.isWord(w)) return true;
        return false;
    }
    return t.isOp(u",") || t.isOp(u";") || isComparison(t);
}

// [first, last) of the side before (`step` -1) or after (+1) the comparison at `at`.
std::pair<int, int> side(const Tokens& t, int at, int step)
{
    int depth = 0, j = at + step;
    for (; j >= 0 && j < int(t.size()); j += step) {
        const bool opens = t[j].isOp(step < 0 ? u")" : u"(");
        const bool closes = t[j].isOp(step < 0 ? u"(" : u")");
        if (opens) ++depth;
        else if (closes && depth-- == 0) break;
        else if (depth == 0 && isBoundary(t[j])) break;
    }
    return step < 0 ? std::pair{j + 1, at} : std::pair{at + 1, j};
}

// The one literal or parameter that makes up a side, or -1.
int loneValue(const Tokens& t, std::pair<int, int> range)
{
    const int k = nextSignificant(t, range.first);
    if (k < 0 || k >= range.second) return -1;
    const int n = nextSignificant(t, k + 1);
    if (n >= 0 && n < range.second) return -1;
    return t[k].kind == TokenKind::String || t[k].kind == TokenKind::Param ? k : -1;
}

} // namespace

Tokens typedComparisons(Tokens t)
{
    for (int i = 0; i < int(t.size()); ++i) {
        if (!isComparison(t[i])) continue;
        const auto left = side(t, i, -1), right = side(t, i, +1);
        const OracleType l = expressionType(t, left.first, left.second).type;
        const OracleType r = expressionType(t, right.first, right.second).type;
        if ((l == OracleType::Date && r == OracleType::Number) || (l == OracleType::Number && r == OracleType::Date))
            throw data::DatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2")
                                          .arg(l == OracleType::Date ? u"DATE" : u"NUMBER", r == OracleType::Date ? u"DATE" : u"NUMBER"));
        const int text = l == OracleType::Date ? loneValue(t, right) : r == OracleType::Date ? loneValue(t, left) : -1;
        if (text < 0 || t[text].text == u"''") continue;
        const Tokens call{{TokenKind::Word, QStringLiteral("TO_DATE")}, {TokenKind::Op, QStringLiteral("(")}, t[text],
                          {TokenKind::Op, QStringLiteral(")")}};
        t.erase(t.begin() + text);
        t.insert(t.begin() + text, call.begin(), call.end());
        if (text < i) i += int(call.size()) - 1;
    }
    return t;
}

} // namespace embedded::engine
