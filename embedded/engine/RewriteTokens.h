#pragma once
// What the rewrite passes share: tokens to build new text from, and the one
// scan for a call ("NAME(...)") with its brackets.

#include "platform/data/SqlTokenizer.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace embedded::engine {

data::sql::Token word(const QString& s);
data::sql::Token op(const QString& s);
data::sql::Token space();
data::sql::Token number(int n);
// "NAME(" + args joined by ", " + ")".
data::sql::Tokens call(const QString& name, const std::vector<data::sql::Tokens>& args);

[[noreturn]] void fail(const QString& message);
[[noreturn]] void missingExpression();

// Reads a dotted name starting at token i. Returns the index of its last part
// and fills the dotted upper-case name; parts are Words or quoted identifiers.
int readChain(const data::sql::Tokens& t, int i, QString* dotted, bool* allWords);

bool isComparison(const data::sql::Token& t);
bool isAdditive(const data::sql::Token& t);
bool isMultiplicative(const data::sql::Token& t);

// A call as written: the name (a Word), its "(" and the matching ")".
struct Call {
    int name = -1;
    int open = -1;
    int close = -1;
    bool qualified = false;   // the name follows a ".": a package's or schema's own
};

// The call whose name is token i; a name without "(" or without its ")" is none.
std::optional<Call> callAt(const data::sql::Tokens& t, int i);

// Visits each call named one of `names` (any name when empty). The visitor
// may rewrite the tokens from the call's name on: left to right, the scan
// goes on just after the name, so it reads what the visitor put there;
// right to left, it goes on before the name, which nothing has moved.
enum class ScanOrder { LeftToRight, RightToLeft };
void forEachCall(data::sql::Tokens& t, std::initializer_list<QStringView> names, ScanOrder order,
                 const std::function<void(const Call&)>& visit);

} // namespace embedded::engine
