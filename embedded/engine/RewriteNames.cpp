#include "RewriteNames.h"

#include "RewriteTokens.h"

#include "ServerContract.h"

namespace embedded::engine {

using namespace data::sql;

namespace {

// Oracle's upper case of an unquoted name. A letter whose capital is more
// than one character ("ß", "ΰ") would split the word: such a name is kept as
// written, which SQLite matches without regard to case.
QString upperName(const QString& name)
{
    QString up = name.toUpper();
    return up.size() == name.size() ? up : name;
}

} // namespace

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

} // namespace embedded::engine
