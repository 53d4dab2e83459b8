#include "RewriteRows.h"

#include "OracleAggregates.h"
#include "QueryBlocks.h"
#include "RewriteTokens.h"

#include <QHash>

#include <algorithm>

namespace embedded::engine {

using namespace data::sql;

namespace {

// A subquery used as a value gives one row on Oracle, or ORA-01427. SQLite
// takes the first row, so a single-column subquery becomes an aggregate over
// the same rows: "(SELECT x FROM ...)" -> "(SELECT ORA_SCALAR(x) FROM ...)".
// Subqueries that group, aggregate, sort or combine are left as they are.
bool usedAsValue(const Tokens& t, int open)
{
    const int p = prevSignificant(t, open - 1);
    if (p < 0) return false;
    const Token& k = t[p];
    if (isComparison(k) || isAdditive(k) || isMultiplicative(k)) return true;
    if (k.kind == TokenKind::Word) {
        static const char16_t* const words[] = {u"SELECT", u"THEN", u"ELSE", u"WHEN", u"AND", u"OR", u"WHERE", u"BY",
                                                u"HAVING", u"NOT", u"BETWEEN", u"CASE", u"LIKE", u"ON"};
        for (const char16_t* w : words)
            if (k.isWord(w)) return true;
        return false;
    }
    if (k.isOp(u"(") || k.isOp(u",")) {
        // Inside a function's brackets, or an item of a select list.
        int depth = 0;
        for (int j = p; j >= 0; --j) {
            if (t[j].isOp(u")")) ++depth;
            else if (t[j].isOp(u"(") && depth-- == 0) {
                const int f = prevSignificant(t, j - 1);
                if (f >= 0 && t[f].kind == TokenKind::Word && !isReservedWord(t[f]) && !t[f].isWord(u"VALUES")) return true;
                const int n = nextSignificant(t, j + 1);
                if (n >= 0 && t[n].isWord(u"SELECT")) break;   // the item list of an enclosing query
                return k.isOp(u"(") && usedAsValue(t, j);
            } else if (depth == 0 && t[j].kind == TokenKind::Word && (t[j].isWord(u"FROM") || t[j].isWord(u"SELECT")
                                                                       || t[j].isWord(u"BY") || t[j].isWord(u"VALUES")))
                return !t[j].isWord(u"FROM") && !t[j].isWord(u"VALUES");
        }
        for (int j = p; j >= 0; --j) {
            if (t[j].isOp(u"(")) continue;
            if (t[j].isWord(u"FROM")) return false;
            if (t[j].isWord(u"SELECT") || t[j].isWord(u"BY")) return true;
        }
    }
    return false;
}

} // namespace

// "LISTAGG(x, ', ') WITHIN GROUP (ORDER BY k DESC)" ->
// "ORA_LISTAGG(x, ', ', 1, k)": the sort flags before each key.
Tokens rewriteListagg(Tokens t)
{
    forEachCall(t, {u"LISTAGG"}, ScanOrder::LeftToRight, [&t](const Call& c) {
        const auto args = splitTopLevel(t, c.open + 1, c.close);
        if (args.empty() || args.size() > 2) fail(QStringLiteral("ORA-00909: invalid number of arguments"));
        std::vector<Tokens> callArgs{Tokens(t.begin() + args[0].first, t.begin() + args[0].second),
                                     args.size() > 1 ? Tokens(t.begin() + args[1].first, t.begin() + args[1].second)
                                                     : Tokens{word(QStringLiteral("NULL"))}};
        int last = c.close;
        const int within = nextSignificant(t, c.close + 1);
        if (within >= 0 && t[within].isWord(u"WITHIN")) {
            const int group = nextSignificant(t, within + 1);
            const int o = group < 0 ? -1 : nextSignificant(t, group + 1);
            const int order = o < 0 ? -1 : nextSignificant(t, o + 1);
            const int by = order < 0 ? -1 : nextSignificant(t, order + 1);
            if (group < 0 || !t[group].isWord(u"GROUP") || o < 0 || !t[o].isOp(u"(") || order < 0 || !t[order].isWord(u"ORDER") || by < 0
                || !t[by].isWord(u"BY"))
                fail(QStringLiteral("ORA-30491: missing ORDER BY clause"));
            last = matchingClose(t, o);
            if (last < 0) missingExpression();
            for (const auto& [f, l] : splitTopLevel(t, by + 1, last)) {
                const SortKey key = sortKey(t, f, l);
                const int end = key.exprEnd;
                const int flags = (key.descending ? kListaggDescending : 0) | (key.nullsFirst ? kListaggNullsFirst : 0)
                                | (key.nullsLast ? kListaggNullsLast : 0);
                callArgs.push_back({number(flags)});
                callArgs.push_back(Tokens(t.begin() + f, t.begin() + end));
            }
        }
        const int over = nextSignificant(t, last + 1);
        if (over >= 0 && t[over].isWord(u"OVER"))
            fail(QStringLiteral("LISTAGG as an analytic function (OVER) is not supported by the embedded engine"));
        const Tokens replaced = call(QStringLiteral("ORA_LISTAGG"), callArgs);
        t.erase(t.begin() + c.name, t.begin() + last + 1);
        t.insert(t.begin() + c.name, replaced.begin(), replaced.end());
    });
    return t;
}

// "WHERE ROWNUM <= n" (or "< n", "= 1", and the mirrored forms) as a whole
// condition of a query becomes "LIMIT n"; ROWNUM elsewhere numbers the rows.
// Oracle numbers rows before sorting, grouping or DISTINCT, which LIMIT would
// not do: such queries are refused rather than answered differently.
Tokens rewriteRownum(Tokens t)
{
    const auto refuse = [] {
        fail(QStringLiteral("The embedded engine supports ROWNUM in a condition only as \"ROWNUM <= n\" or \"ROWNUM < n\" "
                            "joined by AND, in a query without ORDER BY, GROUP BY, DISTINCT, aggregates or UNION; "
                            "sort in an inner query and limit the outer one"));
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (const QueryBlock& b : queryBlocks(t)) {
            const auto [first, last] = b.body(b.where);
            if (first < 0) continue;
            const auto terms = splitTopLevel(t, first, last, u"AND");
            for (size_t n = 0; n < terms.size() && !changed; ++n) {
                const auto [f, l] = terms[n];
                const int a = nextSignificant(t, f);
                const int cmp = a < 0 ? -1 : nextSignificant(t, a + 1);
                const int c = cmp < 0 ? -1 : nextSignificant(t, cmp + 1);
                // ROWNUM of this query: a subquery's own is the subquery's block's.
                bool hasRownum = false;
                for (int j = f, depth = 0; j < l; ++j) {
                    if (t[j].isOp(u"(")) ++depth;
                    else if (t[j].isOp(u")")) --depth;
                    else if (depth == 0 && t[j].isWord(u"ROWNUM")) hasRownum = true;
                }
                if (!hasRownum) continue;
                if (c < 0 || c >= l || nextSignificant(t, c + 1) < l && nextSignificant(t, c + 1) >= 0) refuse();
                const bool rownumFirst = t[a].isWord(u"ROWNUM");
                const int bound = rownumFirst ? c : a;
                // "n >= ROWNUM" reads as "ROWNUM <= n".
                static const QHash<QString, QString> mirrored{{QStringLiteral("<"), QStringLiteral(">")}, {QStringLiteral(">"), QStringLiteral("<")},
                                                              {QStringLiteral("<="), QStringLiteral(">=")}, {QStringLiteral(">="), QStringLiteral("<=")}};
                const QString o = rownumFirst ? t[cmp].text : mirrored.value(t[cmp].text, t[cmp].text);
                if ((!rownumFirst && !t[c].isWord(u"ROWNUM")) || (t[bound].kind != TokenKind::Number && t[bound].kind != TokenKind::Param))
                    refuse();
                const bool strict = o == u"<";
                if (!(o == u"<" || o == u"<=" || (o == u"=" && t[bound].text == u"1"))) refuse();
                bool aggregate = false;
                const auto [lf, ll] = b.selectList();
                for (int j = lf; j < ll; ++j) aggregate = aggregate || (isAggregateName(t[j]) && nextSignificant(t, j + 1) >= 0 && t[nextSignificant(t, j + 1)].isOp(u"("));
                if (b.orderBy >= 0 || b.groupBy >= 0 || b.distinct || b.compound || aggregate) refuse();
                // Take the condition out with the AND that joins it, or the WHERE when it was alone.
                int eraseFrom = f, eraseTo = l;
                if (terms.size() == 1) eraseFrom = b.where;
                else if (n + 1 < terms.size()) eraseTo = terms[n + 1].first;   // "cond AND" before the next
                else eraseFrom = prevSignificant(t, f - 1);                     // "AND cond" at the end
                Tokens limit{space(), word(QStringLiteral("LIMIT")), space()};
                const Tokens topN = call(QStringLiteral("ORA_TOPN"), {Tokens{t[bound]}, Tokens{number(strict ? 1 : 0)}});
                limit.insert(limit.end(), topN.begin(), topN.end());
                limit.push_back(space());
                t.insert(t.begin() + b.end, limit.begin(), limit.end());
                t.erase(t.begin() + eraseFrom, t.begin() + eraseTo);
                changed = true;
            }
            if (changed) break;
        }
    }
    for (int i = 0; i < int(t.size()); ++i) {
        if (!t[i].isWord(u"ROWNUM")) continue;
        const int prev = prevSignificant(t, i - 1);
        if (prev >= 0 && t[prev].isOp(u".")) continue;
        // A condition of the innermost query holding it.
        QueryBlock inner;
        for (const QueryBlock& b : queryBlocks(t))
            if (b.select < i && i < b.end) inner = b;
        for (int clause : {inner.where, inner.having})
            if (const auto [f, l] = inner.body(clause); f >= 0 && i >= f && i < l) refuse();
        const Tokens rowNumber{word(QStringLiteral("ROW_NUMBER")), op(QStringLiteral("(")), op(QStringLiteral(")")), space(),
                               word(QStringLiteral("OVER")), space(), op(QStringLiteral("(")), op(QStringLiteral(")"))};
        t.erase(t.begin() + i);
        t.insert(t.begin() + i, rowNumber.begin(), rowNumber.end());
        i += int(rowNumber.size()) - 1;
    }
    return t;
}

Tokens scalarSubqueries(Tokens t)
{
    for (int i = 0; i < int(t.size()); ++i) {
        if (!t[i].isOp(u"(")) continue;
        const int s = nextSignificant(t, i + 1);
        if (s < 0 || !t[s].isWord(u"SELECT") || !usedAsValue(t, i)) continue;
        const int close = matchingClose(t, i);
        if (close < 0) continue;
        QueryBlock b;
        for (const QueryBlock& q : queryBlocks(t))
            if (q.select == s) b = q;
        if (b.end != close || b.compound || b.groupBy >= 0 || b.orderBy >= 0 || b.having >= 0 || b.from < 0) continue;
        const auto [lf, ll] = b.selectList();
        const auto items = splitTopLevel(t, lf, ll);
        if (items.size() != 1) continue;
        const SelectItem item = selectItem(t, items[0].first, items[0].second);
        bool plain = true;
        for (int j = item.first; j < item.exprEnd && plain; ++j)
            plain = !(isAggregateName(t[j]) || t[j].isWord(u"OVER") || t[j].isWord(u"ROWNUM") || t[j].isOp(u"*"));
        if (!plain) continue;
        const int exprFirst = nextSignificant(t, item.first);
        const int exprLast = prevSignificant(t, item.exprEnd - 1);
        Tokens wrapped{word(QStringLiteral("ORA_SCALAR")), op(QStringLiteral("("))};
        if (b.distinct) wrapped.insert(wrapped.end(), {word(QStringLiteral("DISTINCT")), space()});
        wrapped.insert(wrapped.end(), t.begin() + exprFirst, t.begin() + exprLast + 1);
        wrapped.push_back(op(QStringLiteral(")")));
        const int from = b.distinct ? prevSignificant(t, b.listStart - 1) : exprFirst;
        t.erase(t.begin() + from, t.begin() + exprLast + 1);
        t.insert(t.begin() + from, wrapped.begin(), wrapped.end());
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

Tokens wholeResultCounts(Tokens t, std::vector<int>* columns)
{
    const int first = nextSignificant(t, 0);
    if (first < 0 || !t[first].isWord(u"SELECT"))
        return t;
    const std::vector<QueryBlock> blocks = queryBlocks(t);
    const auto outer = std::find_if(blocks.begin(), blocks.end(), [first](const QueryBlock& b) { return b.select == first; });
    if (outer == blocks.end() || outer->distinct || outer->compound)
        return t;
    const auto [listFirst, listLast] = outer->selectList();
    const std::vector<std::pair<int, int>> items = splitTopLevel(t, listFirst, listLast);
    std::vector<bool> star(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const int lastToken = prevSignificant(t, items[i].second - 1);
        star[i] = lastToken >= 0 && t[lastToken].isOp(u"*");
    }
    // COUNT ( 1 or * ) OVER ( ), nothing else.
    const auto wholeCount = [&t](int from, int to) {
        std::vector<int> s;
        for (int j = from; j < to; ++j)
            if (t[j].isSignificant()) s.push_back(j);
        return s.size() == 7 && t[s[0]].isWord(u"COUNT") && t[s[1]].isOp(u"(")
            && ((t[s[2]].kind == TokenKind::Number && t[s[2]].text == u"1") || t[s[2]].isOp(u"*")) && t[s[3]].isOp(u")")
            && t[s[4]].isWord(u"OVER") && t[s[5]].isOp(u"(") && t[s[6]].isOp(u")");
    };
    // From the last item back, so that a replacement moves no item still to be read.
    for (size_t i = items.size(); i-- > 0;) {
        const SelectItem item = selectItem(t, items[i].first, items[i].second);
        if (item.alias.isEmpty() || !wholeCount(item.first, item.exprEnd))
            continue;
        const bool starBefore = std::find(star.begin(), star.begin() + qsizetype(i), true) != star.begin() + qsizetype(i);
        const bool starAfter = std::find(star.begin() + qsizetype(i) + 1, star.end(), true) != star.end();
        if (starBefore && starAfter)
            continue;
        const int from = nextSignificant(t, item.first);
        const int to = prevSignificant(t, item.exprEnd - 1);
        t.erase(t.begin() + from + 1, t.begin() + to + 1);
        t[from] = word(QStringLiteral("NULL"));
        columns->push_back(starBefore ? int(i) - int(items.size()) : int(i));
    }
    return t;
}

} // namespace embedded::engine
