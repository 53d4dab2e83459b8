#include "QueryBlocks.h"

#include <QSet>

namespace embedded::engine {

using namespace data::sql;

namespace {

bool isWordIn(const Token& t, const QSet<QString>& words)
{
    return t.kind == TokenKind::Word && words.contains(t.text.toUpper());
}

} // namespace

bool isReservedWord(const Token& t)
{
    static const QSet<QString> words = {
        "SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "BY", "AND", "OR", "NOT", "IN", "IS", "LIKE",
        "BETWEEN", "CASE", "WHEN", "THEN", "ELSE", "END", "AS", "ON", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER",
        "FULL", "CROSS", "NATURAL", "USING", "UNION", "ALL", "INTERSECT", "MINUS", "EXCEPT", "DISTINCT", "UNIQUE",
        "EXISTS", "ANY", "SOME", "NULL", "NULLS", "FIRST", "LAST", "ASC", "DESC", "ESCAPE", "PRIOR", "OVER",
        "PARTITION", "WITHIN", "LIMIT", "OFFSET", "VALUES", "SET", "INTO", "INSERT", "UPDATE", "DELETE", "ROWNUM",
        "LEVEL", "INTERVAL", "TRUE", "FALSE", "WITH", "FOR", "FETCH"};
    return isWordIn(t, words);
}

bool endsOperand(const Token& t)
{
    switch (t.kind) {
    case TokenKind::Number: case TokenKind::String: case TokenKind::Param: case TokenKind::QuotedIdent: return true;
    case TokenKind::Op: return t.text == u")";
    case TokenKind::Word: return !isReservedWord(t) || t.isWord(u"END") || t.isWord(u"NULL") || t.isWord(u"ROWNUM");
    default: return false;
    }
}

bool isAggregateName(const Token& t)
{
    static const QSet<QString> words = {"COUNT", "SUM", "MIN", "MAX", "AVG", "WM_CONCAT", "LISTAGG", "ORA_LISTAGG",
                                        "STDDEV", "VARIANCE", "MEDIAN", "GROUP_CONCAT", "TOTAL", "ORA_SCALAR"};
    return isWordIn(t, words);
}

std::pair<int, int> QueryBlock::selectList() const
{
    return {listStart, from >= 0 ? from : end};
}

std::pair<int, int> QueryBlock::body(int clause) const
{
    if (clause < 0) return {-1, -1};
    const int first = (clause == groupBy ? groupByBy : clause == orderBy ? orderByBy : clause) + 1;
    int last = end;
    for (int c : {from, where, groupBy, having, orderBy})
        if (c > clause && c < last) last = c;
    return {first, last};
}

std::vector<QueryBlock> queryBlocks(const Tokens& t)
{
    // One pass over the tokens: each open block sees the tokens at its own
    // bracket depth, as if it were read alone from its SELECT on.
    std::vector<QueryBlock> blocks;
    std::vector<std::pair<int, int>> open;   // (block, bracket depth of its SELECT)
    const int n = int(t.size());
    int depth = 0;
    const auto closeAt = [&](int j, bool compound) {
        for (auto it = open.begin(); it != open.end();) {
            if (it->second != depth) { ++it; continue; }
            blocks[it->first].end = j;
            blocks[it->first].compound = blocks[it->first].compound || compound;
            it = open.erase(it);
        }
    };
    for (int j = 0; j < n; ++j) {
        const Token& k = t[j];
        if (k.kind == TokenKind::Op) {
            if (k.isOp(u"(")) ++depth;
            else if (k.isOp(u")")) { closeAt(j, false); --depth; }
            else if (k.isOp(u";")) closeAt(j, false);
            continue;
        }
        if (k.kind != TokenKind::Word) continue;
        if (k.isWord(u"SELECT")) {
            QueryBlock b;
            b.select = j;
            const int first = nextSignificant(t, j + 1);
            b.distinct = first >= 0 && (t[first].isWord(u"DISTINCT") || t[first].isWord(u"UNIQUE"));
            b.listStart = first >= 0 && (b.distinct || t[first].isWord(u"ALL")) ? first + 1 : j + 1;
            // A member of a compound: a set operator before it (across opening brackets)...
            int before = prevSignificant(t, j - 1);
            while (before >= 0 && t[before].isOp(u"(")) before = prevSignificant(t, before - 1);
            b.compound = before >= 0 && (t[before].isWord(u"UNION") || t[before].isWord(u"ALL") || t[before].isWord(u"INTERSECT")
                                         || t[before].isWord(u"MINUS") || t[before].isWord(u"EXCEPT"));
            b.end = n;
            open.emplace_back(int(blocks.size()), depth);
            blocks.push_back(b);
            continue;
        }
        // ... or after it.
        if (k.isWord(u"UNION") || k.isWord(u"INTERSECT") || k.isWord(u"MINUS") || k.isWord(u"EXCEPT")) {
            closeAt(j, true);
            continue;
        }
        int by = -2;   // the BY after GROUP or ORDER, looked up once
        const auto byAfter = [&] {
            if (by == -2) {
                const int m = nextSignificant(t, j + 1);
                by = m >= 0 && t[m].isWord(u"BY") ? m : -1;
            }
            return by;
        };
        for (const auto& [index, blockDepth] : open) {
            if (blockDepth != depth) continue;
            QueryBlock& b = blocks[index];
            if (k.isWord(u"FROM") && b.from < 0) b.from = j;
            else if (k.isWord(u"WHERE") && b.where < 0) b.where = j;
            else if (k.isWord(u"GROUP") && b.groupBy < 0) {
                if (byAfter() >= 0) { b.groupBy = j; b.groupByBy = by; }
            } else if (k.isWord(u"HAVING") && b.having < 0) b.having = j;
            else if (k.isWord(u"ORDER") && b.orderBy < 0) {
                if (byAfter() >= 0) { b.orderBy = j; b.orderByBy = by; }
            }
        }
    }
    return blocks;
}

std::vector<std::pair<int, int>> splitTopLevel(const Tokens& t, int first, int last, QStringView separatorWord)
{
    std::vector<std::pair<int, int>> out;
    int depth = 0;
    int start = first;
    const auto push = [&](int end) {
        if (nextSignificant(t, start) >= 0 && nextSignificant(t, start) < end) out.emplace_back(start, end);
    };
    for (int j = first; j < last; ++j) {
        if (t[j].isOp(u"(")) ++depth;
        else if (t[j].isOp(u")")) --depth;
        else if (depth == 0 && (separatorWord.isEmpty() ? t[j].isOp(u",") : t[j].isWord(separatorWord))) {
            push(j);
            start = j + 1;
        }
    }
    push(last);
    return out;
}

QString normalized(const Tokens& t, int first, int last)
{
    QString s;
    for (int j = first; j < last; ++j) {
        if (!t[j].isSignificant()) continue;
        if (!s.isEmpty()) s += u' ';
        s += t[j].kind == TokenKind::Word ? t[j].text.toUpper() : t[j].text;
    }
    return s;
}

SelectItem selectItem(const Tokens& t, int first, int last)
{
    SelectItem item{first, last, {}};
    const int a = prevSignificant(t, last - 1);
    if (a < first || (t[a].kind != TokenKind::Word && t[a].kind != TokenKind::QuotedIdent) || isReservedWord(t[a]))
        return item;
    const int p = prevSignificant(t, a - 1);
    if (p < first) return item;
    if (t[p].isWord(u"AS")) item.exprEnd = p;
    else if (endsOperand(t[p]) && !t[p].isOp(u".")) item.exprEnd = a;
    else return item;
    item.alias = t[a].kind == TokenKind::Word ? t[a].text.toUpper() : unquote(t[a]);
    return item;
}

SortKey sortKey(const Tokens& t, int first, int last)
{
    SortKey key;
    key.exprEnd = last;
    for (;;) {
        const int k = prevSignificant(t, key.exprEnd - 1);
        if (k < first) return key;
        const int p = prevSignificant(t, k - 1);
        const bool nulls = p >= first && t[p].isWord(u"NULLS");
        if (t[k].isWord(u"DESC")) { key.descending = true; key.exprEnd = k; }
        else if (t[k].isWord(u"ASC")) key.exprEnd = k;
        else if (nulls && t[k].isWord(u"FIRST")) { key.nullsFirst = true; key.exprEnd = p; }
        else if (nulls && t[k].isWord(u"LAST")) { key.nullsLast = true; key.exprEnd = p; }
        else return key;
    }
}

} // namespace embedded::engine
