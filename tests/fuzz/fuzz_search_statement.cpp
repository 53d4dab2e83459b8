// The search statement of the lookup dialogs. Whatever is typed ends up only
// in the bound value: the statement text is the same for any typed value,
// holds the one placeholder once, and keeps its marker lines, search after
// search, whatever the field is called.
#include "FuzzCheck.h"
#include "platform/data/SqlTokenizer.h"
#include "search/SearchStatement.h"

#include <cstdint>

using namespace search;

namespace {

const QStringList base{QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT A, B FROM T"), QStringLiteral(")"),
                       whereMarker, orderByMarker, QStringLiteral("ORDER BY \"A\"")};

void checkStatement(const SearchStatement& s)
{
    fuzzCheck(s.lines().mid(0, 3) == base.mid(0, 3), "the caller's statement changed");
    fuzzCheck(s.lines().count(whereMarker) == 1 && s.lines().count(orderByMarker) == 1,
              "a marker line is missing or doubled");
    int params = 0;
    for (const data::sql::Token& t : data::sql::tokenize(s.text()))
        if (t.kind == data::sql::TokenKind::Param)
            params += t.paramName() == valueParam ? 1 : 1000;
    fuzzCheck(params == 1, "the statement does not hold the value's placeholder exactly once");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1024)
        return 0;
    const QStringList parts = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))
                                  .split(QChar(u'\0'));
    const QString field = parts.value(0);
    const QString typed = parts.value(1);
    const QString operador = operators().at(data[0] % operators().size());
    const CaseOption caseOption = CaseOption((data[0] / 16) % 3);

    SearchStatement s;
    s.setLines(base);
    s.setCondition(field, caseOption, operador, typed);
    checkStatement(s);
    SearchStatement other;
    other.setLines(base);
    other.setCondition(field, caseOption, operador, QStringLiteral("x"));
    fuzzCheck(s.text() == other.text(), "the typed value reached the statement text");
    fuzzCheck(s.boundValue().has_value(), "no value to bind");

    // A second search and a new ordering on the same statement.
    s.setCondition(field, caseOption, operador, parts.value(2));
    s.setOrderBy(field);
    checkStatement(s);
    fuzzCheck(s.lines().count() == base.size() + 1, "the statement grew from one search to the next");
    return 0;
}
