#pragma once
// The type Oracle gives an expression, read from the statement's words: a
// value's type follows from what computes it (TO_CHAR gives text, TO_DATE a
// date), never from how its text looks. SQLite carries dates as text, so a
// result column's type cannot be told from its values.

#include "platform/data/SqlTokenizer.h"

#include <QString>

#include <functional>
#include <vector>

namespace embedded::engine {

enum class OracleType {
    Unknown,    // a table's column, a server routine: the engine reports the column's own type
    Null,       // the NULL literal: takes its type from its neighbours
    Text,
    Number,
    Date,
    Parameter,  // the type the value is bound with
};

struct ExpressionType {
    OracleType type = OracleType::Unknown;
    QString parameter;   // Parameter: its name, upper case
};

// The type of a column by its table's alias (or empty) and its name, where
// the query's FROM clause tells it.
using NameTypes = std::function<ExpressionType(const QString& qualifier, const QString& name)>;

// The type of the expression in tokens [first, last).
ExpressionType expressionType(const data::sql::Tokens& t, int first, int last, const NameTypes& names = {});

// What Oracle reports for each column of a query's result: its type and its
// heading, the alias or else the expression's text in capitals without
// blanks. Empty when the select list holds "*", which only the tables name.
struct ResultColumn {
    ExpressionType type;
    QString heading;
    bool plainColumn = false;   // a column's name as it stands: the database names it
};
std::vector<ResultColumn> resultColumns(const data::sql::Tokens& t);

} // namespace embedded::engine
