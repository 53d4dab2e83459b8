#include "MergedBranches.h"

#include "QueryBlocks.h"
#include "RewriteTokens.h"

#include <optional>

namespace embedded::engine {

using namespace data::sql;

namespace {

// [first, last) without the blanks and comments at either end; {-1, -1} when nothing is left.
std::pair<int, int> trimmed(const Tokens& t, std::pair<int, int> range)
{
    int first = range.first, last = range.second;
    while (first < last && !t[first].isSignificant()) ++first;
    while (last > first && !t[last - 1].isSignificant()) --last;
    return first < last ? std::pair{first, last} : std::pair{-1, -1};
}

// A conjunct that is "[NOT] EXISTS (q)" and nothing else: the "(" of q.
struct ExistsTest {
    int open = -1;
    bool negated = false;
};
std::optional<ExistsTest> existsTest(const Tokens& t, std::pair<int, int> conjunct)
{
    const auto [first, last] = trimmed(t, conjunct);
    if (first < 0)
        return std::nullopt;
    ExistsTest e;
    int k = first;
    if (t[k].isWord(u"NOT")) {
        e.negated = true;
        k = nextSignificant(t, k + 1);
    }
    if (k < 0 || k >= last || !t[k].isWord(u"EXISTS"))
        return std::nullopt;
    e.open = nextSignificant(t, k + 1);
    if (e.open < 0 || !t[e.open].isOp(u"(") || matchingClose(t, e.open) != last - 1)
        return std::nullopt;
    return e;
}

// A conjunct that is "a = b", "a <> b" or "a != b" and nothing else at its
// top: the operator's position.
int equalityTest(const Tokens& t, std::pair<int, int> conjunct)
{
    const auto [first, last] = trimmed(t, conjunct);
    if (first < 0)
        return -1;
    int depth = 0, at = -1;
    for (int j = first; j < last; ++j) {
        const Token& k = t[j];
        if (k.isOp(u"(")) { ++depth; continue; }
        if (k.isOp(u")")) { --depth; continue; }
        if (depth != 0)
            continue;
        if (k.isOp(u"=") || k.isOp(u"<>") || k.isOp(u"!=")) {
            if (at >= 0)
                return -1;
            at = j;
        } else if (k.isOp(u"<") || k.isOp(u">") || k.isOp(u"<=") || k.isOp(u">=") || k.isWord(u"NOT") || k.isWord(u"IS")
                   || k.isWord(u"LIKE") || k.isWord(u"IN") || k.isWord(u"BETWEEN") || k.isWord(u"OR") || k.isWord(u"EXISTS")) {
            return -1;
        }
    }
    return at > first && at < last - 1 ? at : -1;
}

// How two differing conjuncts split the rows: the condition that sends a row
// to the first branch, and whether the merged WHERE keeps "(a OR b)".
struct Split {
    std::pair<int, int> firstBranchTest;   // its tokens: "a = b", or the bracketed query of EXISTS
    bool negatedFirst = false;             // the condition holds for the second branch instead
    bool keepEither = false;               // the rows where neither holds (NULL) pass no branch
};

std::optional<Split> complementary(const Tokens& t, std::pair<int, int> a, std::pair<int, int> b)
{
    // [NOT] EXISTS (q) against the other: EXISTS is never NULL, every row passes one.
    const auto existsA = existsTest(t, a);
    const auto existsB = existsTest(t, b);
    if (existsA && existsB) {
        if (existsA->negated == existsB->negated
            || normalized(t, existsA->open, matchingClose(t, existsA->open) + 1)
                   != normalized(t, existsB->open, matchingClose(t, existsB->open) + 1))
            return std::nullopt;
        return Split{{existsA->open, matchingClose(t, existsA->open) + 1}, existsA->negated, false};
    }
    // x = y against x <> y: a row where either side is NULL passes neither.
    const int opA = equalityTest(t, a);
    const int opB = equalityTest(t, b);
    if (opA < 0 || opB < 0)
        return std::nullopt;
    const auto [fa, la] = trimmed(t, a);
    const auto [fb, lb] = trimmed(t, b);
    const bool equalA = t[opA].isOp(u"="), equalB = t[opB].isOp(u"=");
    if (equalA == equalB || normalized(t, fa, opA) != normalized(t, fb, opB)
        || normalized(t, opA + 1, la) != normalized(t, opB + 1, lb))
        return std::nullopt;
    return equalA ? Split{{fa, la}, false, true} : Split{{fb, lb}, true, true};
}

bool hasWordAtDepth0(const Tokens& t, std::pair<int, int> range, QStringView w)
{
    int depth = 0;
    for (int j = range.first; j < range.second; ++j) {
        if (t[j].isOp(u"("))
            ++depth;
        else if (t[j].isOp(u")"))
            --depth;
        else if (depth == 0 && t[j].isWord(w))
            return true;
    }
    return false;
}

// A branch whose rows are its FROM's rows that pass its WHERE, one by one.
bool plainBranch(const Tokens& t, const QueryBlock& b)
{
    if (b.distinct || b.from < 0 || b.where < 0 || b.groupBy >= 0 || b.having >= 0 || b.orderBy >= 0)
        return false;
    for (int j = b.select; j < b.end; ++j) {
        if (t[j].isWord(u"ROWNUM") || t[j].isWord(u"OVER"))
            return false;
        if (j < b.from && isAggregateName(t[j])) {
            const int n = nextSignificant(t, j + 1);
            if (n >= 0 && t[n].isOp(u"("))
                return false;
        }
    }
    // AND before OR: a WHERE with OR at its top has no conjuncts to compare.
    return !hasWordAtDepth0(t, b.body(b.where), u"OR");
}

int blockAt(const std::vector<QueryBlock>& blocks, int select)
{
    for (int i = 0; i < int(blocks.size()); ++i)
        if (blocks[i].select == select)
            return i;
    return -1;
}

// The set operator just before a member (its first word), or -1.
int operatorBefore(const Tokens& t, const QueryBlock& b)
{
    int p = prevSignificant(t, b.select - 1);
    if (p >= 0 && t[p].isWord(u"ALL"))
        p = prevSignificant(t, p - 1);
    return p >= 0 && (t[p].isWord(u"UNION") || t[p].isWord(u"INTERSECT") || t[p].isWord(u"MINUS") || t[p].isWord(u"EXCEPT")) ? p : -1;
}

bool isUnionAll(const Tokens& t, int op)
{
    const int n = op >= 0 ? nextSignificant(t, op + 1) : -1;
    return op >= 0 && t[op].isWord(u"UNION") && n >= 0 && t[n].isWord(u"ALL");
}

// Whether the compound holding blocks[member] is a derived table of a query
// that groups or orders the rows, so their order within it does not show.
bool orderDoesNotShow(const Tokens& t, const std::vector<QueryBlock>& blocks, int member)
{
    // The first member, back across the set operators.
    for (int op; (op = operatorBefore(t, blocks[member])) >= 0;) {
        int previous = -1;
        for (int i = 0; i < int(blocks.size()); ++i)
            if (blocks[i].end == op)
                previous = i;
        if (previous < 0)
            return false;
        member = previous;
    }
    const int open = prevSignificant(t, blocks[member].select - 1);
    if (open < 0 || !t[open].isOp(u"("))
        return false;
    const int close = matchingClose(t, open);
    const int before = prevSignificant(t, open - 1);
    if (close < 0 || before < 0 || !(t[before].isWord(u"FROM") || t[before].isWord(u"JOIN") || t[before].isOp(u",")))
        return false;
    const QueryBlock* outer = nullptr;
    for (const QueryBlock& b : blocks)
        if (b.select < open && b.end > close && (!outer || b.select > outer->select))
            outer = &b;
    return outer && (outer->groupBy > close || outer->orderBy > close);
}

void append(Tokens& out, const Tokens& t, std::pair<int, int> range)
{
    out.insert(out.end(), t.begin() + range.first, t.begin() + range.second);
}

// The two branches as one, or nothing when they are not complementary.
std::optional<Tokens> merged(const Tokens& t, const QueryBlock& a, const QueryBlock& b)
{
    if (normalized(t, a.from, a.where) != normalized(t, b.from, b.where))
        return std::nullopt;
    const auto conjunctsA = splitTopLevel(t, a.body(a.where).first, a.body(a.where).second, u"AND");
    const auto conjunctsB = splitTopLevel(t, b.body(b.where).first, b.body(b.where).second, u"AND");
    if (conjunctsA.size() != conjunctsB.size())
        return std::nullopt;
    int differing = -1;
    for (size_t i = 0; i < conjunctsA.size(); ++i) {
        if (normalized(t, conjunctsA[i].first, conjunctsA[i].second) == normalized(t, conjunctsB[i].first, conjunctsB[i].second))
            continue;
        if (differing >= 0)
            return std::nullopt;
        differing = int(i);
    }
    if (differing < 0)
        return std::nullopt;
    const std::optional<Split> split = complementary(t, conjunctsA[differing], conjunctsB[differing]);
    if (!split)
        return std::nullopt;

    const auto itemsA = splitTopLevel(t, a.selectList().first, a.selectList().second);
    const auto itemsB = splitTopLevel(t, b.selectList().first, b.selectList().second);
    if (itemsA.size() != itemsB.size())
        return std::nullopt;
    // The branch whose rows pass when the test holds.
    const bool aExists = !split->negatedFirst;
    Tokens out;
    append(out, t, {a.select, a.listStart});
    out.push_back(space());
    for (size_t i = 0; i < itemsA.size(); ++i) {
        if (i > 0) {
            out.push_back(op(QStringLiteral(",")));
            out.push_back(space());
        }
        const auto itemA = trimmed(t, itemsA[i]);
        const auto itemB = trimmed(t, itemsB[i]);
        if (normalized(t, itemA.first, itemA.second) == normalized(t, itemB.first, itemB.second)) {
            append(out, t, itemA);
            continue;
        }
        const SelectItem sa = selectItem(t, itemA.first, itemA.second);
        const SelectItem sb = selectItem(t, itemB.first, itemB.second);
        if (sa.alias.isEmpty() || sa.alias != sb.alias)
            return std::nullopt;
        const auto whenExists = trimmed(t, aExists ? std::pair{sa.first, sa.exprEnd} : std::pair{sb.first, sb.exprEnd});
        const auto otherwise = trimmed(t, aExists ? std::pair{sb.first, sb.exprEnd} : std::pair{sa.first, sa.exprEnd});
        if (whenExists.first < 0 || otherwise.first < 0)
            return std::nullopt;
        for (const QString& w : {QStringLiteral("CASE"), QStringLiteral("WHEN")}) {
            out.push_back(word(w));
            out.push_back(space());
        }
        if (!split->keepEither) {
            out.push_back(word(QStringLiteral("EXISTS")));
            out.push_back(space());
        }
        append(out, t, split->firstBranchTest);
        out.push_back(space());
        out.push_back(word(QStringLiteral("THEN")));
        out.push_back(space());
        append(out, t, whenExists);
        out.push_back(space());
        out.push_back(word(QStringLiteral("ELSE")));
        out.push_back(space());
        append(out, t, otherwise);
        out.push_back(space());
        out.push_back(word(QStringLiteral("END")));
        out.push_back(space());
        append(out, t, {sa.exprEnd, itemA.second});   // the alias, with its AS
    }
    out.push_back(space());
    std::vector<std::pair<int, int>> kept;
    for (size_t i = 0; i < conjunctsA.size(); ++i)
        if (int(i) != differing || split->keepEither)
            kept.push_back(trimmed(t, conjunctsA[i]));
    append(out, t, {a.from, kept.empty() ? a.where : a.where + 1});
    for (size_t i = 0; i < kept.size(); ++i) {
        out.push_back(space());
        if (i > 0) {
            out.push_back(word(QStringLiteral("AND")));
            out.push_back(space());
        }
        if (split->keepEither && int(i) == differing) {
            // "(a = b OR a <> b)": the rows of either branch.
            out.push_back(op(QStringLiteral("(")));
            append(out, t, trimmed(t, conjunctsA[size_t(differing)]));
            out.push_back(space());
            out.push_back(word(QStringLiteral("OR")));
            out.push_back(space());
            append(out, t, trimmed(t, conjunctsB[size_t(differing)]));
            out.push_back(op(QStringLiteral(")")));
            continue;
        }
        append(out, t, kept[i]);
    }
    out.push_back(space());
    return out;
}

} // namespace

Tokens mergeComplementaryBranches(Tokens t)
{
    for (bool again = true; again;) {
        again = false;
        const std::vector<QueryBlock> blocks = queryBlocks(t);
        for (int i = 0; i < int(blocks.size()) && !again; ++i) {
            const QueryBlock& a = blocks[i];
            if (!a.compound || a.end >= int(t.size()) || !isUnionAll(t, a.end))
                continue;
            const int before = operatorBefore(t, a);
            if (before >= 0 && !isUnionAll(t, before))
                continue;
            const int j = blockAt(blocks, nextSignificant(t, nextSignificant(t, a.end + 1) + 1));
            if (j < 0 || !plainBranch(t, a) || !plainBranch(t, blocks[j]) || !orderDoesNotShow(t, blocks, i))
                continue;
            const std::optional<Tokens> one = merged(t, a, blocks[j]);
            if (!one)
                continue;
            Tokens out(t.begin(), t.begin() + a.select);
            out.insert(out.end(), one->begin(), one->end());
            out.insert(out.end(), t.begin() + blocks[j].end, t.end());
            t = std::move(out);
            again = true;
        }
    }
    return t;
}

} // namespace embedded::engine
