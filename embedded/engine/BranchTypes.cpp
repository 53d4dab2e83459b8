#include "BranchTypes.h"

#include "ExpressionTypes.h"
#include "QueryBlocks.h"
#include "RewriteTokens.h"

#include "platform/data/DatabaseError.h"

namespace embedded::engine {

using namespace data::sql;

namespace {

bool isFixed(OracleType t) { return t == OracleType::Text || t == OracleType::Number || t == OracleType::Date; }

QString typeName(OracleType t)
{
    switch (t) {
    case OracleType::Number: return QStringLiteral("NUMBER");
    case OracleType::Date: return QStringLiteral("DATE");
    default: return QStringLiteral("CHAR");
    }
}

[[noreturn]] void inconsistent(OracleType expected, OracleType got)
{
    throw data::DatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2").arg(typeName(expected), typeName(got)));
}

OracleType typeOf(const Tokens& t, std::pair<int, int> range) { return expressionType(t, range.first, range.second).type; }

// Every range of the same type as the first that has one.
void sameType(const Tokens& t, const std::vector<std::pair<int, int>>& ranges)
{
    OracleType first = OracleType::Unknown;
    for (const auto& r : ranges) {
        const OracleType type = typeOf(t, r);
        if (!isFixed(type)) continue;
        if (!isFixed(first)) first = type;
        else if (type != first) inconsistent(first, type);
    }
}

// Values converted to `target`: a number's place takes a text through
// TO_NUMBER; a date and a number never meet. Ranges from the last, so that
// earlier positions hold.
void convertTo(Tokens& t, OracleType target, const std::vector<std::pair<int, int>>& ranges)
{
    if (!isFixed(target)) return;
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        const OracleType type = typeOf(t, *it);
        if (!isFixed(type) || type == target || target == OracleType::Text) continue;
        if (type == OracleType::Date || target == OracleType::Date) inconsistent(target, type);
        const int first = nextSignificant(t, it->first);
        const int last = prevSignificant(t, it->second - 1);
        t.insert(t.begin() + last + 1, {TokenKind::Op, QStringLiteral(")")});
        t.insert(t.begin() + first, {{TokenKind::Word, QStringLiteral("TO_NUMBER")}, {TokenKind::Op, QStringLiteral("(")}});
    }
}

// The result expressions of the CASE at `at`, up to its END.
std::vector<std::pair<int, int>> caseResults(const Tokens& t, int at)
{
    std::vector<std::pair<int, int>> results;
    int depth = 0, start = -1;
    for (int j = at + 1; j < int(t.size()); ++j) {
        if (t[j].isOp(u"(") || t[j].isWord(u"CASE")) { ++depth; continue; }
        const bool end = t[j].isWord(u"END") && depth == 0;
        if (t[j].isOp(u")") || (t[j].isWord(u"END") && !end)) { --depth; continue; }
        if (depth != 0) continue;
        if (end || t[j].isWord(u"WHEN") || t[j].isWord(u"THEN") || t[j].isWord(u"ELSE")) {
            if (start >= 0) results.emplace_back(start, j);
            start = t[j].isWord(u"THEN") || t[j].isWord(u"ELSE") ? j + 1 : -1;
        }
        if (end) break;
    }
    return results;
}

} // namespace

Tokens branchTypes(Tokens t)
{
    for (int i = int(t.size()) - 1; i >= 0; --i) {
        if (t[i].isWord(u"CASE")) { sameType(t, caseResults(t, i)); continue; }
        const auto c = callAt(t, i);
        if (!c || c->qualified) continue;
        const auto args = splitTopLevel(t, c->open + 1, c->close);
        if (t[i].isWord(u"COALESCE")) {
            sameType(t, args);
        } else if (t[i].isWord(u"NVL") && args.size() == 2) {
            convertTo(t, typeOf(t, args[0]), {args[1]});
        } else if (t[i].isWord(u"NVL2") && args.size() == 3) {
            convertTo(t, typeOf(t, args[1]), {args[2]});
        } else if (t[i].isWord(u"DECODE") && args.size() >= 3) {
            std::vector<std::pair<int, int>> results;
            for (size_t k = 2; k < args.size(); k += 2) results.push_back(args[k]);
            if (args.size() % 2 == 0) results.push_back(args.back());
            convertTo(t, typeOf(t, results.front()), {results.begin() + 1, results.end()});
        }
    }
    // The branches of a compound query, column by column, against the first that shows a type.
    const std::vector<QueryBlock> blocks = queryBlocks(t);
    const auto isSetOperator = [&t](int k) {
        return k >= 0 && (t[k].isWord(u"UNION") || t[k].isWord(u"INTERSECT") || t[k].isWord(u"MINUS") || t[k].isWord(u"EXCEPT"));
    };
    const auto columnTypes = [&t](const QueryBlock& b) {
        std::vector<OracleType> types;
        const auto [lf, ll] = b.selectList();
        for (const auto& [f, l] : splitTopLevel(t, lf, ll)) {
            const int last = prevSignificant(t, l - 1);
            if (last >= 0 && t[last].isOp(u"*")) return std::vector<OracleType>{};
            const SelectItem item = selectItem(t, f, l);
            types.push_back(expressionType(t, item.first, item.exprEnd).type);
        }
        return types;
    };
    for (const QueryBlock& b : blocks) {
        int before = prevSignificant(t, b.select - 1);
        if (before >= 0 && t[before].isWord(u"ALL")) before = prevSignificant(t, before - 1);
        if (!b.compound || isSetOperator(before)) continue;   // not the first branch of a compound
        std::vector<OracleType> types = columnTypes(b);
        for (const QueryBlock* branch = &b; branch && !types.empty();) {
            const QueryBlock* next = nullptr;
            if (branch->end < int(t.size()) && isSetOperator(branch->end)) {
                int k = nextSignificant(t, branch->end + 1);
                if (k >= 0 && t[k].isWord(u"ALL")) k = nextSignificant(t, k + 1);
                for (const QueryBlock& q : blocks)
                    if (q.select == k) next = &q;
            }
            if (!next) break;
            const std::vector<OracleType> other = columnTypes(*next);
            if (other.size() != types.size()) break;   // SQLite counts them (ORA-01789)
            for (size_t c = 0; c < types.size(); ++c) {
                if (!isFixed(other[c])) continue;
                if (!isFixed(types[c])) types[c] = other[c];
                else if (types[c] != other[c])
                    throw data::DatabaseError(QStringLiteral("ORA-01790: expression must have same datatype as corresponding expression"));
            }
            branch = next;
        }
    }
    return t;
}

} // namespace embedded::engine
