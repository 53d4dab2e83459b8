#pragma once
// The query blocks of a tokenised statement: each SELECT with the positions of
// its clauses, for the passes that check or rewrite one block at a time.

#include "platform/data/SqlTokenizer.h"

#include <QString>
#include <utility>
#include <vector>

namespace embedded::engine {

struct QueryBlock {
    int select = -1;    // the SELECT token
    int listStart = -1; // the select list, after DISTINCT or ALL
    int end = -1;       // one past the block's last token
    bool distinct = false;
    bool compound = false;   // a member of UNION, INTERSECT or MINUS
    // Clause keywords (GROUP and ORDER, with their BY), -1 when absent.
    int from = -1, where = -1, groupBy = -1, having = -1, orderBy = -1;
    int groupByBy = -1, orderByBy = -1;

    // [first, last) of a clause's body: from after its keyword to the next clause.
    std::pair<int, int> selectList() const;
    std::pair<int, int> body(int clause) const;
};

std::vector<QueryBlock> queryBlocks(const data::sql::Tokens& t);

// Ranges [first, last) of `t` between commas outside brackets; empty items skipped.
std::vector<std::pair<int, int>> splitTopLevel(const data::sql::Tokens& t, int first, int last,
                                               QStringView separatorWord = {});

// Upper-case words and the other tokens as written, blanks between: the same
// expression written twice gives the same text.
QString normalized(const data::sql::Tokens& t, int first, int last);

// A select item without its alias: [first, exprEnd) and the alias (upper
// case, quoted names unquoted), empty when there is none.
struct SelectItem {
    int first = -1;
    int exprEnd = -1;
    QString alias;
};
SelectItem selectItem(const data::sql::Tokens& t, int first, int last);

// A sort key of ORDER BY: the expression's end, before ASC/DESC and NULLS FIRST/LAST.
struct SortKey {
    int exprEnd = -1;
    bool descending = false;
    bool nullsFirst = false;
    bool nullsLast = false;
};
SortKey sortKey(const data::sql::Tokens& t, int first, int last);

// Words that are part of the grammar, never a column or an alias.
bool isReservedWord(const data::sql::Token& t);
// True for a token that can end an operand: a name, a literal, ")" or END.
bool endsOperand(const data::sql::Token& t);
// The name of an aggregate function (COUNT, SUM, WM_CONCAT, LISTAGG, ...).
bool isAggregateName(const data::sql::Token& t);

} // namespace embedded::engine
