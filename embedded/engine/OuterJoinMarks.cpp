#include "OuterJoinMarks.h"

#include "QueryBlocks.h"
#include "RewriteTokens.h"

#include "platform/data/DatabaseError.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace embedded::engine {

using namespace data::sql;
using data::DatabaseError;

namespace {

[[noreturn]] void fail(const char* message) { throw DatabaseError(QString::fromUtf8(message)); }

[[noreturn]] void cannotPlace()
{
    fail("The embedded engine runs the outer-join mark (+) only in the WHERE conditions of a query, on columns written "
         "with their table's name or alias; write the join as LEFT JOIN ... ON ...");
}

// The ")" of a mark "( + )" opening at i, or -1.
int markEnd(const Tokens& t, int i)
{
    if (!t[i].isOp(u"(")) return -1;
    const int plus = nextSignificant(t, i + 1);
    if (plus < 0 || !t[plus].isOp(u"+")) return -1;
    const int close = nextSignificant(t, plus + 1);
    return close >= 0 && t[close].isOp(u")") ? close : -1;
}

bool isName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdent; }
QString nameOf(const Token& t) { return t.kind == TokenKind::Word ? t.text.toUpper() : unquote(t); }

// The closing bracket of a subquery opening at `open`, or -1 when it is none.
int subqueryEnd(const Tokens& t, int open)
{
    if (!t[open].isOp(u"(")) return -1;
    const int n = nextSignificant(t, open + 1);
    if (n < 0 || !t[n].isWord(u"SELECT")) return -1;
    const int close = matchingClose(t, open);
    return close < 0 ? int(t.size()) - 1 : close;
}

// Reads a dotted name from i; returns its last token and fills its parts.
int readName(const Tokens& t, int i, QStringList* parts)
{
    parts->clear();
    parts->append(nameOf(t[i]));
    int last = i;
    for (;;) {
        const int dot = nextSignificant(t, last + 1);
        const int part = dot < 0 ? -1 : nextSignificant(t, dot + 1);
        if (dot < 0 || !t[dot].isOp(u".") || part < 0 || !isName(t[part])) return last;
        parts->append(nameOf(t[part]));
        last = part;
    }
}

bool startsJoin(const Token& t)
{
    return t.isWord(u"JOIN") || t.isWord(u"LEFT") || t.isWord(u"RIGHT") || t.isWord(u"INNER") || t.isWord(u"FULL")
        || t.isWord(u"CROSS") || t.isWord(u"NATURAL");
}

// An item of the comma-joined FROM list and the names its columns are qualified with.
struct FromItem {
    int first = -1, last = -1;   // significant tokens [first, last]
    QSet<QString> names;         // the alias, or else the table's name with and without its schema
};

std::vector<FromItem> fromItems(const Tokens& t, int first, int last)
{
    std::vector<FromItem> items;
    for (const auto& [f, l] : splitTopLevel(t, first, last)) {
        FromItem item;
        item.first = nextSignificant(t, f);
        item.last = prevSignificant(t, l - 1);
        int after = item.first;
        QStringList parts;
        if (t[after].isOp(u"(")) {
            after = matchingClose(t, after);
            if (after < 0) cannotPlace();
        } else if (isName(t[after])) {
            after = readName(t, after, &parts);
        } else {
            cannotPlace();
        }
        int alias = nextSignificant(t, after + 1);
        if (alias >= 0 && alias <= item.last && t[alias].isWord(u"AS")) alias = nextSignificant(t, alias + 1);
        if (alias >= 0 && alias <= item.last) {
            if (alias != item.last || !isName(t[alias]) || isReservedWord(t[alias])) cannotPlace();
            item.names.insert(nameOf(t[alias]));
        } else if (!parts.isEmpty()) {
            item.names.insert(parts.join(u'.'));
            item.names.insert(parts.last());
        }
        items.push_back(item);
    }
    return items;
}

// The operands of AND in [first, last): a BETWEEN's AND and those inside
// brackets or CASE stay in their operand. An operand wholly in brackets that
// holds a mark is opened, as Oracle reads "(A AND B)" as A AND B.
void splitConditions(const Tokens& t, int first, int last, std::vector<std::pair<int, int>>* out)
{
    int depth = 0, cases = 0, betweens = 0, start = first;
    const auto push = [&](int end) {
        const int f = nextSignificant(t, start);
        if (f < 0 || f >= end) return;
        const int l = prevSignificant(t, end - 1);
        if (t[f].isOp(u"(") && matchingClose(t, f) == l && subqueryEnd(t, f) < 0) {
            for (int j = f; j < l; ++j)
                if (markEnd(t, j) >= 0) return splitConditions(t, f + 1, l, out);
        }
        out->emplace_back(f, l + 1);
    };
    for (int j = first; j < last; ++j) {
        if (t[j].isOp(u"(")) ++depth;
        else if (t[j].isOp(u")")) --depth;
        else if (depth != 0) continue;
        else if (t[j].isWord(u"CASE")) ++cases;
        else if (t[j].isWord(u"END") && cases > 0) --cases;
        else if (cases == 0 && t[j].isWord(u"BETWEEN")) ++betweens;
        else if (cases == 0 && t[j].isWord(u"AND")) {
            if (betweens > 0) { --betweens; continue; }
            push(j);
            start = j + 1;
        }
    }
    push(last);
}

// A condition of WHERE and what it says about outer joins.
struct Condition {
    int first = -1, last = -1;   // [first, last)
    std::vector<int> marks;      // the "(" of each mark in it
    int outer = -1;              // the item whose columns it marks
    QSet<int> others;            // the other items it reads
};

int itemNamed(const std::vector<FromItem>& items, const QString& qualifier)
{
    for (int k = 0; k < int(items.size()); ++k)
        if (items[k].names.contains(qualifier)) return k;
    return -1;   // a table of an enclosing query: a constant here
}

void readCondition(const Tokens& t, const std::vector<FromItem>& items, Condition* c)
{
    QSet<int> marked;
    bool unqualified = false, unqualifiedMark = false;
    int marksAfterNames = 0;
    for (int j = c->first; j < c->last; ++j) {
        if (subqueryEnd(t, j) >= 0) fail("ORA-01799: a column may not be outer-joined to a subquery");
        if (t[j].isWord(u"OR")) fail("ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
        if (t[j].isWord(u"IN")) {
            // Oracle takes "B.X(+) IN (1, 2)", a list of values; not a column or a query.
            const int open = nextSignificant(t, j + 1);
            const int close = open < 0 || !t[open].isOp(u"(") ? -1 : matchingClose(t, open);
            if (close < 0) fail("ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
            for (int k = open + 1; k < close; ++k)
                if (isName(t[k]) && !t[k].isWord(u"NULL"))
                    fail("ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
            j = close;
            continue;
        }
        if (!isName(t[j]) || (t[j].kind == TokenKind::Word && isReservedWord(t[j]))) continue;
        const int before = prevSignificant(t, j - 1);
        if (before >= 0 && t[before].isOp(u".")) continue;
        QStringList parts;
        const int last = readName(t, j, &parts);
        const int after = nextSignificant(t, last + 1);
        const bool mark = after >= 0 && markEnd(t, after) >= 0;
        marksAfterNames += mark ? 1 : 0;
        if (after >= 0 && t[after].isOp(u"(") && !mark) { j = last; continue; }   // a function's name
        if (parts.size() == 1) {
            unqualified = true;
            unqualifiedMark = unqualifiedMark || mark;
        } else {
            parts.removeLast();
            const int item = itemNamed(items, parts.join(u'.'));
            if (item >= 0) (mark ? marked : c->others).insert(item);
            else if (mark) cannotPlace();
        }
        j = last;
    }
    if (items.size() == 1) {   // nothing to join: the marks change nothing
        c->outer = -1;
        return;
    }
    // Oracle marks a column, never another expression.
    if (marksAfterNames != int(c->marks.size()) || unqualifiedMark || (unqualified && !marked.isEmpty()) || marked.isEmpty())
        cannotPlace();
    if (marked.size() > 1) fail("ORA-01468: a predicate may reference only one outer-joined table");
    c->outer = *marked.begin();
    c->others.remove(c->outer);
}

// The tokens of [first, last) without their marks; a subquery's own marks stay
// for its turn.
Tokens withoutMarks(const Tokens& t, int first, int last)
{
    Tokens out;
    for (int j = first; j < last; ++j) {
        if (const int end = subqueryEnd(t, j); end >= 0) {
            out.insert(out.end(), t.begin() + j, t.begin() + std::min(end + 1, last));
            j = end;
            continue;
        }
        if (const int end = markEnd(t, j); end >= 0) { j = end; continue; }
        out.push_back(t[j]);
    }
    while (!out.empty() && out.back().kind == TokenKind::Space) out.pop_back();   // the blank before a mark
    return out;
}

// The marks of block b that are its own (not those of its subqueries).
std::vector<int> ownMarks(const Tokens& t, const QueryBlock& b)
{
    std::vector<int> marks;
    for (int j = b.select + 1; j < b.end; ++j) {
        if (const int end = subqueryEnd(t, j); end >= 0) { j = end; continue; }
        if (markEnd(t, j) >= 0) marks.push_back(j);
    }
    return marks;
}

bool selectsBareStar(const Tokens& t, const QueryBlock& b)
{
    const auto [first, last] = b.selectList();
    for (const auto& [f, l] : splitTopLevel(t, first, last)) {
        const int k = nextSignificant(t, f);
        if (t[k].isOp(u"*") && prevSignificant(t, l - 1) == k) return true;
    }
    return false;
}

Tokens rewriteBlock(Tokens t, const QueryBlock& b, const std::vector<int>& marks)
{
    const auto [fromFirst, fromLast] = b.body(b.from);
    if (fromFirst >= 0)
        for (int j = fromFirst, depth = 0; j < fromLast; ++j) {
            if (t[j].isOp(u"(")) ++depth;
            else if (t[j].isOp(u")")) --depth;
            else if (depth == 0 && startsJoin(t[j])) fail("ORA-25156: old style outer join (+) cannot be used with ANSI joins");
        }
    const auto [whereFirst, whereLast] = b.body(b.where);
    for (int m : marks)
        if (m < whereFirst || m >= whereLast) fail("ORA-30563: outer join operator (+) is not allowed here");

    const std::vector<FromItem> items = fromItems(t, fromFirst, fromLast);
    std::vector<std::pair<int, int>> ranges;
    splitConditions(t, whereFirst, whereLast, &ranges);
    std::vector<Condition> conditions;
    for (const auto& [f, l] : ranges) {
        Condition c{f, l, {}, -1, {}};
        for (int m : marks)
            if (m >= f && m < l) c.marks.push_back(m);
        if (!c.marks.empty()) readCondition(t, items, &c);
        conditions.push_back(c);
    }
    // An item is outer-joined to the items its marked conditions read besides itself.
    std::vector<QSet<int>> joinedTo(items.size());
    for (const Condition& c : conditions)
        if (c.outer >= 0) joinedTo[c.outer].unite(c.others);

    // Items in their order; an outer-joined one as soon as the items it is joined to are in.
    std::vector<int> order;
    QSet<int> placed;
    std::vector<int> waiting;
    const auto ready = [&](int k) {
        for (int o : joinedTo[k])
            if (!placed.contains(o)) return false;
        return true;
    };
    for (int k = 0; k < int(items.size()); ++k) {
        if (joinedTo[k].isEmpty() || ready(k)) {
            order.push_back(k);
            placed.insert(k);
        } else {
            waiting.push_back(k);
        }
        for (bool moved = true; moved;) {
            moved = false;
            for (auto w = waiting.begin(); w != waiting.end(); ++w) {
                if (!ready(*w)) continue;
                order.push_back(*w);
                placed.insert(*w);
                waiting.erase(w);
                moved = true;
                break;
            }
        }
    }
    if (!waiting.empty()) fail("ORA-01416: two tables cannot be outer-joined to each other");
    if (!std::is_sorted(order.begin(), order.end()) && selectsBareStar(t, b))
        fail("The embedded engine keeps the column order of SELECT * with the outer-join mark (+) only when each "
             "outer-joined table follows, in FROM, the tables it is joined to; list them so, or name the columns");

    const auto append = [](Tokens& out, const Tokens& part) { out.insert(out.end(), part.begin(), part.end()); };
    const auto keyword = [&](Tokens& out, const char* words) {
        for (const QString& w : QString::fromLatin1(words).split(u' ')) {
            out.push_back(space());
            out.push_back(word(w));
        }
        out.push_back(space());
    };
    Tokens from{space()};
    for (size_t n = 0; n < order.size(); ++n) {
        const int k = order[n];
        const Tokens item(t.begin() + items[k].first, t.begin() + items[k].last + 1);
        if (joinedTo[k].isEmpty()) {
            if (n > 0) from.insert(from.end(), {Token{TokenKind::Op, QStringLiteral(",")}, space()});
            append(from, item);
            continue;
        }
        keyword(from, "LEFT JOIN");
        append(from, item);
        keyword(from, "ON");
        bool firstCondition = true;
        for (const Condition& c : conditions) {
            if (c.outer != k) continue;
            if (!firstCondition) keyword(from, "AND");
            append(from, withoutMarks(t, c.first, c.last));
            firstCondition = false;
        }
    }
    Tokens where;
    for (const Condition& c : conditions) {
        if (c.outer >= 0 && !joinedTo[c.outer].isEmpty()) continue;
        keyword(where, where.empty() ? "WHERE" : "AND");
        append(where, withoutMarks(t, c.first, c.last));
    }
    where.push_back(space());
    Tokens out(t.begin(), t.begin() + fromFirst);
    append(out, from);
    append(out, where);
    out.insert(out.end(), t.begin() + whereLast, t.end());
    return out;
}

int countMarks(const Tokens& t)
{
    int n = 0;
    for (int j = 0; j < int(t.size()); ++j) n += markEnd(t, j) >= 0 ? 1 : 0;
    return n;
}

} // namespace

Tokens outerJoinMarks(Tokens t)
{
    for (int left = countMarks(t); left > 0;) {
        int mark = -1;
        for (int j = 0; j < int(t.size()) && mark < 0; ++j)
            if (markEnd(t, j) >= 0) mark = j;
        // The innermost query holding it; each pass takes one query's marks.
        const QueryBlock* owner = nullptr;
        const std::vector<QueryBlock> blocks = queryBlocks(t);
        for (const QueryBlock& b : blocks)
            if (b.select < mark && mark < b.end && (!owner || b.select > owner->select)) owner = &b;
        if (!owner || owner->from < 0) cannotPlace();
        // Read before t is moved: argument order is unspecified.
        const std::vector<int> marks = ownMarks(t, *owner);
        // A mark no query block owns as its own (a bracket the blocks and the
        // subqueries read differently, as after a ";" inside it) would stay
        // forever: every pass must take at least one away.
        if (std::find(marks.begin(), marks.end(), mark) == marks.end()) cannotPlace();
        t = rewriteBlock(std::move(t), *owner, marks);
        const int now = countMarks(t);
        if (now >= left) cannotPlace();
        left = now;
    }
    return t;
}

} // namespace embedded::engine
