#include "OracleRewrite.h"

#include "BranchTypes.h"
#include "FunctionForms.h"
#include "MergedBranches.h"
#include "OracleChecks.h"
#include "OuterJoinMarks.h"
#include "RewriteExpressions.h"
#include "RewriteNames.h"
#include "RewriteRows.h"
#include "RewriteTokens.h"
#include "TypedComparisons.h"

#include "platform/data/SqlTokenizer.h"

namespace embedded::engine {

using namespace data::sql;

namespace {

// Significant tokens from `from` on, as indices.
std::vector<int> significant(const Tokens& t, int from = 0)
{
    std::vector<int> out;
    for (int i = from; i < int(t.size()); ++i)
        if (t[i].isSignificant()) out.push_back(i);
    return out;
}

Rewritten setRole(const Tokens& t)
{
    const auto s = significant(t);
    auto bad = [] { fail(QStringLiteral("ORA-00922: missing or invalid option (expected SET ROLE <role> IDENTIFIED BY <password>)")); };
    if (s.size() < 6 || s.size() > 7) bad();
    const Token& role = t[s[2]];
    const Token& pw = t[s[5]];
    if (!t[s[3]].isWord(u"IDENTIFIED") || !t[s[4]].isWord(u"BY")) bad();
    if (role.kind != TokenKind::Word && role.kind != TokenKind::QuotedIdent) bad();
    if (pw.kind != TokenKind::Word && pw.kind != TokenKind::QuotedIdent && pw.kind != TokenKind::Number) bad();
    if (s.size() == 7 && !t[s[6]].isOp(u";")) bad();
    Rewritten r;
    r.kind = Rewritten::Kind::SetRole;
    r.role = role.kind == TokenKind::Word ? role.text.toUpper() : unquote(role);
    r.password = unquote(pw);
    return r;
}

// The passes after the checks, which give SQLite other text than Oracle's.
Tokens rewriteExpressions(Tokens t)
{
    t = rewriteListagg(std::move(t));
    t = rewriteRownum(std::move(t));
    t = scalarSubqueries(std::move(t));
    t = rewriteAdditive(std::move(t));
    t = implicitDateLiterals(std::move(t));
    t = numericComparisons(std::move(t));
    t = realDivision(std::move(t));
    t = oracleNullOrder(std::move(t));
    t = nvlJoinAlternatives(std::move(t));
    t = nativeNvl(std::move(t));
    return t;
}

} // namespace

Rewritten rewriteForEmbedded(const QString& oracleSql, const RoutineCatalog& routines)
{
    Tokens t = tokenize(oracleSql);
    const int f = nextSignificant(t, 0);
    if (f >= 0 && t[f].isWord(u"SET")) {
        const int n = nextSignificant(t, f + 1);
        if (n >= 0 && t[n].isWord(u"ROLE")) return setRole(t);
    }
    refuseUnsupportedStatement(t);
    if (f >= 0 && (t[f].isWord(u"BEGIN") || t[f].isWord(u"DECLARE"))) {
        if (t[f].isWord(u"DECLARE"))
            fail(QStringLiteral("The embedded engine runs a PL/SQL block only when it holds one call of a server routine"));
        t = plsqlCall(t, routines);
    } else if (f >= 0 && t[f].isWord(u"DELETE")) {
        t = deleteWithoutFrom(std::move(t));
    }
    Rewritten r;
    r.columns = resultColumns(t);
    t = rewriteNames(t, routines);
    checkOracleRules(t);
    t = outerJoinMarks(std::move(t));
    t = typedComparisons(std::move(t));
    t = branchTypes(std::move(t));
    t = mergeComplementaryBranches(std::move(t));
    t = functionForms(std::move(t));
    t = wholeResultCounts(std::move(t), &r.rowCountColumns);
    r.write = writeTarget(t);
    t = checkedWriteValues(std::move(t));
    r.sql = joinSeparated(rewriteExpressions(t));
    const std::vector<int> aliases = aliasesUsedInConditions(t);
    if (!aliases.empty()) {
        for (int i : aliases) t[i] = word(QStringLiteral("ORA_ALIAS_") + QString::number(i));
        r.aliasProbe = joinSeparated(rewriteExpressions(std::move(t)));
    }
    return r;
}

} // namespace embedded::engine
