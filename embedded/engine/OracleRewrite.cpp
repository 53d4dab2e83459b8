#include "OracleRewrite.h"

#include "OracleAggregates.h"
#include "OracleChecks.h"
#include "QueryBlocks.h"
#include "TypedComparisons.h"
#include "BranchTypes.h"
#include "FunctionForms.h"
#include "OuterJoinMarks.h"
#include "RewriteTokens.h"
#include "RewriteExpressions.h"
#include "RewriteRows.h"

#include "ServerContract.h"

#include "platform/data/DatabaseError.h"
#include "platform/data/SqlTokenizer.h"

#include <QHash>
#include <QSet>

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

// "BEGIN pkg.proc(args); END;" -> "SELECT pkg.proc(args)". Only one call of a
// known routine fits in a SELECT; anything else is refused.
Tokens plsqlCall(const Tokens& t, const RoutineCatalog& routines)
{
    const auto notSupported = [] {
        fail(QStringLiteral("The embedded engine runs a PL/SQL block only when it holds one call of a server routine"));
    };
    const int begin = nextSignificant(t, 0);
    const int name = nextSignificant(t, begin + 1);
    if (name < 0 || t[name].kind != TokenKind::Word) notSupported();
    QString dotted;
    bool allWords = false;
    int last = readChain(t, name, &dotted, &allWords);
    if (!allWords || !routines.contains(dotted))
        fail(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(dotted));
    int k = nextSignificant(t, last + 1);
    if (k >= 0 && t[k].isOp(u"(")) {
        last = matchingClose(t, k);
        if (last < 0) notSupported();
        k = nextSignificant(t, last + 1);
    }
    if (k < 0 || !t[k].isOp(u";")) notSupported();
    const int end = nextSignificant(t, k + 1);
    if (end < 0 || !t[end].isWord(u"END")) notSupported();
    const int tail = nextSignificant(t, end + 1);
    if (tail >= 0 && !(t[tail].isOp(u";") && nextSignificant(t, tail + 1) < 0)) notSupported();

    Tokens out;
    out.insert(out.end(), t.begin(), t.begin() + begin);
    out.push_back(word(QStringLiteral("SELECT")));
    out.push_back(space());
    out.insert(out.end(), t.begin() + name, t.begin() + last + 1);
    return out;
}

Tokens deleteWithoutFrom(Tokens t)
{
    const int del = nextSignificant(t, 0);
    const int next = nextSignificant(t, del + 1);
    if (next >= 0 && !t[next].isWord(u"FROM"))
        t.insert(t.begin() + del + 1, {space(), word(QStringLiteral("FROM"))});
    return t;
}

// Oracle's upper case of an unquoted name. A letter whose capital is more
// than one character ("ß", "ΰ") would split the word: such a name is kept as
// written, which SQLite matches without regard to case.
QString upperName(const QString& name)
{
    QString up = name.toUpper();
    return up.size() == name.size() ? up : name;
}

// Names, package calls, clock and user; '' as NULL.
Tokens rewriteNames(const Tokens& t, const RoutineCatalog& routines)
{
    Tokens out;
    out.reserve(t.size() + 8);
    for (int i = 0; i < int(t.size()); ++i) {
        const Token& tok = t[i];
        if (tok.kind == TokenKind::String && tok.text == u"''") {
            out.push_back(word(QStringLiteral("NULL")));
            continue;
        }
        if (tok.kind != TokenKind::Word && tok.kind != TokenKind::QuotedIdent) {
            out.push_back(tok);
            continue;
        }
        QString dotted;
        bool allWords = false;
        const int last = readChain(t, i, &dotted, &allWords);
        const int after = nextSignificant(t, last + 1);
        const bool called = after >= 0 && t[after].isOp(u"(");
        const int before = prevSignificant(t, i - 1);
        const bool qualified = before >= 0 && t[before].isOp(u".");
        if (allWords && !qualified && routines.contains(dotted)) {
            out.push_back(word(sqlFunctionName(dotted)));
            if (!called) { out.push_back(op(QStringLiteral("("))); out.push_back(op(QStringLiteral(")"))); }
            i = last;
            continue;
        }
        if (tok.kind == TokenKind::Word && last == i && !qualified && !called
            && (dotted == u"SYSDATE" || dotted == u"USER")) {
            out.push_back(word(dotted == u"SYSDATE" ? QStringLiteral("ORA_SYSDATE") : QStringLiteral("ORA_USER")));
            out.push_back(op(QStringLiteral("(")));
            out.push_back(op(QStringLiteral(")")));
            continue;
        }
        out.push_back(tok.kind == TokenKind::Word ? word(upperName(tok.text)) : tok);
    }
    return out;
}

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
    t = functionForms(std::move(t));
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
