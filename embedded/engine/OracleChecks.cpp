// SQLite takes statements Oracle refuses; these checks refuse them with
// Oracle's error, so that a statement tested here does not fail in the plant.
#include "OracleChecks.h"

#include "QueryBlocks.h"

#include "platform/data/DatabaseError.h"

#include <QHash>
#include <QSet>

namespace embedded::engine {

using namespace data::sql;
using data::DatabaseError;

namespace {

QString nameOf(const Token& t) { return t.kind == TokenKind::Word ? t.text.toUpper() : unquote(t); }

bool isName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdent; }

// Index just past a bracket that opens a subquery at `open`, or -1 when it does not.
int pastSubquery(const Tokens& t, int open)
{
    if (!t[open].isOp(u"(")) return -1;
    const int n = nextSignificant(t, open + 1);
    if (n < 0 || !t[n].isWord(u"SELECT")) return -1;
    const int close = matchingClose(t, open);
    return close < 0 ? int(t.size()) : close + 1;
}

bool startsJoin(const Token& t)
{
    return t.isWord(u"JOIN") || t.isWord(u"LEFT") || t.isWord(u"RIGHT") || t.isWord(u"INNER") || t.isWord(u"FULL")
        || t.isWord(u"CROSS") || t.isWord(u"NATURAL");
}

// "FROM A, B LEFT JOIN C ON C.X = A.X": an ON condition sees only the tables
// of its own join, never those of an earlier item of the comma list.
void checkJoinConditions(const Tokens& t, const QueryBlock& b)
{
    const auto [first, last] = b.body(b.from);
    if (first < 0) return;
    QSet<QString> earlier;
    for (const auto& [itemFirst, itemLast] : splitTopLevel(t, first, last)) {
        QSet<QString> own;
        int j = nextSignificant(t, itemFirst);
        bool expectTable = true;
        while (j >= 0 && j < itemLast) {
            if (expectTable) {
                int after = j;
                if (t[j].isOp(u"(")) {
                    after = matchingClose(t, j);
                    if (after < 0) return;
                    own.insert(QString());
                } else if (isName(t[j])) {
                    while (true) {   // schema.table: the table's own name stands for it
                        own.insert(nameOf(t[after]));
                        const int dot = nextSignificant(t, after + 1);
                        const int part = dot < 0 ? -1 : nextSignificant(t, dot + 1);
                        if (dot < 0 || !t[dot].isOp(u".") || part < 0 || !isName(t[part])) break;
                        after = part;
                    }
                } else {
                    return;
                }
                int a = nextSignificant(t, after + 1);
                if (a >= 0 && a < itemLast && t[a].isWord(u"AS")) a = nextSignificant(t, a + 1);
                if (a >= 0 && a < itemLast && isName(t[a]) && !isReservedWord(t[a])) { own.insert(nameOf(t[a])); after = a; }
                expectTable = false;
                j = nextSignificant(t, after + 1);
                continue;
            }
            if (t[j].isWord(u"JOIN")) { expectTable = true; j = nextSignificant(t, j + 1); continue; }
            if (!t[j].isWord(u"ON")) { j = nextSignificant(t, j + 1); continue; }
            // The condition runs to the next join of this item.
            int k = j + 1;
            for (; k < itemLast; ++k) {
                if (const int past = pastSubquery(t, k); past >= 0) { k = past - 1; continue; }
                if (startsJoin(t[k])) break;
                if (!isName(t[k]) || isReservedWord(t[k])) continue;
                const int dot = nextSignificant(t, k + 1);
                const int column = dot < 0 ? -1 : nextSignificant(t, dot + 1);
                const int prev = prevSignificant(t, k - 1);
                if (dot < 0 || !t[dot].isOp(u".") || column < 0 || !isName(t[column]) || (prev >= 0 && t[prev].isOp(u".")))
                    continue;
                const QString qualifier = nameOf(t[k]);
                if (earlier.contains(qualifier) && !own.contains(qualifier))
                    throw DatabaseError(QStringLiteral("ORA-00904: \"%1\".\"%2\": invalid identifier").arg(qualifier, nameOf(t[column])));
                k = column;
            }
            j = k < itemLast ? k : -1;
        }
        earlier.unite(own);
    }
}

// The upper-case dotted name when [first, last) is just a name, else empty.
QString plainName(const Tokens& t, int first, int last)
{
    QString name;
    bool wantName = true;
    for (int j = first; j < last; ++j) {
        if (!t[j].isSignificant()) continue;
        if (wantName ? !isName(t[j]) || isReservedWord(t[j]) : !t[j].isOp(u".")) return {};
        if (wantName) name += nameOf(t[j]);
        else name += u'.';
        wantName = !wantName;
    }
    return wantName ? QString() : name;
}

// The columns an expression reads outside aggregate calls and subqueries,
// with the last part of each name. Expressions listed in `whole` (GROUP BY's)
// count as one.
struct ColumnUse {
    bool aggregate = false;         // an aggregate call outside analytic OVER
    std::vector<QString> columns;   // qualified as written, upper case
};

ColumnUse columnUse(const Tokens& t, int first, int last, const QSet<QString>& whole)
{
    ColumnUse use;
    for (int j = first; j < last; ++j) {
        if (!t[j].isSignificant()) continue;
        if (const int past = pastSubquery(t, j); past >= 0) { j = past - 1; continue; }
        // A GROUP BY expression written here again stands as a whole.
        bool matched = false;
        for (const QString& w : whole) {
            if (!w.contains(u' ')) continue;
            int k = j, end = j;
            QString s;
            for (; k < last && s.size() < w.size(); ++k) {
                if (!t[k].isSignificant()) continue;
                if (!s.isEmpty()) s += u' ';
                s += t[k].kind == TokenKind::Word ? t[k].text.toUpper() : t[k].text;
                end = k;
            }
            if (s == w) { j = end; matched = true; break; }
        }
        if (matched) continue;
        const int next = nextSignificant(t, j + 1);
        const bool called = next >= 0 && next < last && t[next].isOp(u"(");
        if (called && t[j].kind == TokenKind::Word) {
            const int close = matchingClose(t, next);
            if (close < 0) return use;
            const int over = nextSignificant(t, close + 1);
            if (over >= 0 && over < last && t[over].isWord(u"OVER")) {
                const int open = nextSignificant(t, over + 1);
                j = open >= 0 && t[open].isOp(u"(") ? std::max(matchingClose(t, open), close) : close;
                continue;
            }
            if (isAggregateName(t[j])) {
                use.aggregate = true;
                j = close;
                // LISTAGG's "WITHIN GROUP (ORDER BY ...)" belongs to the call.
                const int within = nextSignificant(t, close + 1);
                const int group = within < 0 ? -1 : nextSignificant(t, within + 1);
                const int open = group < 0 ? -1 : nextSignificant(t, group + 1);
                if (within >= 0 && within < last && t[within].isWord(u"WITHIN") && open >= 0 && t[open].isOp(u"("))
                    j = std::max(matchingClose(t, open), close);
            }
            continue;
        }
        if (!isName(t[j]) || isReservedWord(t[j])) continue;
        const int prev = prevSignificant(t, j - 1);
        if (prev >= 0 && t[prev].isOp(u".")) continue;
        QString name = nameOf(t[j]);
        int k = j;
        for (;;) {
            const int dot = nextSignificant(t, k + 1);
            const int part = dot < 0 ? -1 : nextSignificant(t, dot + 1);
            if (dot < 0 || dot >= last || !t[dot].isOp(u".") || part < 0 || !isName(t[part])) break;
            name += u'.' + nameOf(t[part]);
            k = part;
        }
        const int after = nextSignificant(t, k + 1);
        if (after >= 0 && after < last && t[after].isOp(u"(")) { j = k; continue; }   // a package function
        use.columns.push_back(name);
        j = k;
    }
    return use;
}

QString lastPart(const QString& name) { return name.section(u'.', -1); }

// Every column of the select list outside an aggregate must be grouped.
void checkGrouping(const Tokens& t, const QueryBlock& b)
{
    const auto [listFirst, listLast] = b.selectList();
    QSet<QString> grouped, groupedColumns, aliases;
    for (const auto& [f, l] : splitTopLevel(t, listFirst, listLast))
        aliases.insert(selectItem(t, f, l).alias);
    if (b.groupBy >= 0) {
        const auto [first, last] = b.body(b.groupBy);
        for (const auto& [f, l] : splitTopLevel(t, first, last)) {
            grouped.insert(normalized(t, f, l));
            const QString name = plainName(t, f, l);
            if (name.isEmpty()) continue;
            // Grouping by a select-list alias is ORA-00904, which the alias check reports.
            if (!name.contains(u'.') && aliases.contains(name)) return;
            groupedColumns.insert(lastPart(name));
        }
    }
    std::vector<ColumnUse> uses;
    bool anyAggregate = false;
    for (const auto& [f, l] : splitTopLevel(t, listFirst, listLast)) {
        const SelectItem item = selectItem(t, f, l);
        if (grouped.contains(normalized(t, item.first, item.exprEnd))) continue;
        uses.push_back(columnUse(t, item.first, item.exprEnd, grouped));
        anyAggregate = anyAggregate || uses.back().aggregate;
    }
    if (b.groupBy < 0 && !anyAggregate) return;
    for (const ColumnUse& u : uses)
        for (const QString& c : u.columns)
            if (!grouped.contains(c) && !groupedColumns.contains(lastPart(c)))
                throw DatabaseError(b.groupBy >= 0 ? QStringLiteral("ORA-00979: not a GROUP BY expression")
                                                   : QStringLiteral("ORA-00937: not a single-group group function"));
}

// SELECT DISTINCT sorts only by what it selects.
void checkDistinctOrder(const Tokens& t, const QueryBlock& b)
{
    if (!b.distinct || b.compound || b.orderBy < 0) return;
    const auto [listFirst, listLast] = b.selectList();
    QSet<QString> selected, names;
    for (const auto& [f, l] : splitTopLevel(t, listFirst, listLast)) {
        const SelectItem item = selectItem(t, f, l);
        const QString e = normalized(t, item.first, item.exprEnd);
        if (e.endsWith(u'*')) return;   // "*" or "T.*": every column of the table is selected
        selected.insert(e);
        if (!item.alias.isEmpty()) names.insert(item.alias);
        const QString name = plainName(t, item.first, item.exprEnd);
        if (!name.isEmpty()) names.insert(lastPart(name));
    }
    const auto [first, last] = b.body(b.orderBy);
    for (const auto& [f, l] : splitTopLevel(t, first, last)) {
        const int end = sortKey(t, f, l).exprEnd;
        const int only = nextSignificant(t, f);
        if (only >= 0 && t[only].kind == TokenKind::Number && nextSignificant(t, only + 1) >= end) continue;   // a position
        if (selected.contains(normalized(t, f, end))) continue;
        const QString name = plainName(t, f, end);
        if (!name.isEmpty() && names.contains(lastPart(name))) continue;
        throw DatabaseError(QStringLiteral("ORA-01791: not a SELECTed expression"));
    }
}

} // namespace

void checkOracleRules(const Tokens& t)
{
    for (const QueryBlock& b : queryBlocks(t)) {
        checkJoinConditions(t, b);
        checkGrouping(t, b);
        checkDistinctOrder(t, b);
    }
}

std::vector<int> aliasesUsedInConditions(const Tokens& t)
{
    std::vector<int> out;
    for (const QueryBlock& b : queryBlocks(t)) {
        QHash<QString, int> aliases;   // alias -> its token
        const auto [listFirst, listLast] = b.selectList();
        for (const auto& [f, l] : splitTopLevel(t, listFirst, listLast)) {
            const SelectItem item = selectItem(t, f, l);
            if (!item.alias.isEmpty()) aliases.insert(item.alias, prevSignificant(t, l - 1));
        }
        if (aliases.isEmpty()) continue;
        QSet<int> used;
        for (int clause : {b.where, b.groupBy, b.having}) {
            const auto [first, last] = b.body(clause);
            for (int j = first; j >= 0 && j < last; ++j) {
                if (const int past = pastSubquery(t, j); past >= 0) { j = past - 1; continue; }
                if (!isName(t[j]) || isReservedWord(t[j])) continue;
                const int prev = prevSignificant(t, j - 1);
                const int next = nextSignificant(t, j + 1);
                if ((prev >= 0 && t[prev].isOp(u".")) || (next >= 0 && (t[next].isOp(u".") || t[next].isOp(u"(")))) continue;
                const auto it = aliases.constFind(nameOf(t[j]));
                if (it != aliases.constEnd()) used.insert(*it);
            }
        }
        out.insert(out.end(), used.cbegin(), used.cend());
    }
    return out;
}

} // namespace embedded::engine
