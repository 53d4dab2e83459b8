#include "RewriteTokens.h"

#include "platform/data/DatabaseError.h"

namespace embedded::engine {

using namespace data::sql;

Token word(const QString& s) { return {TokenKind::Word, s}; }
Token op(const QString& s) { return {TokenKind::Op, s}; }
Token space() { return {TokenKind::Space, QStringLiteral(" ")}; }
Token number(int n) { return {TokenKind::Number, QString::number(n)}; }

Tokens call(const QString& name, const std::vector<Tokens>& args)
{
    Tokens out{word(name), op(QStringLiteral("("))};
    for (size_t k = 0; k < args.size(); ++k) {
        if (k) { out.push_back(op(QStringLiteral(","))); out.push_back(space()); }
        out.insert(out.end(), args[k].begin(), args[k].end());
    }
    out.push_back(op(QStringLiteral(")")));
    return out;
}

void fail(const QString& message) { throw data::DatabaseError(message); }

void missingExpression() { fail(QStringLiteral("ORA-00936: missing expression")); }

int readChain(const Tokens& t, int i, QString* dotted, bool* allWords)
{
    int last = i;
    *dotted = t[i].kind == TokenKind::Word ? t[i].text.toUpper() : unquote(t[i]);
    *allWords = t[i].kind == TokenKind::Word;
    for (;;) {
        const int dot = nextSignificant(t, last + 1);
        if (dot < 0 || !t[dot].isOp(u".")) break;
        const int part = nextSignificant(t, dot + 1);
        if (part < 0 || (t[part].kind != TokenKind::Word && t[part].kind != TokenKind::QuotedIdent)) break;
        *allWords = *allWords && t[part].kind == TokenKind::Word;
        *dotted += QLatin1Char('.') + (t[part].kind == TokenKind::Word ? t[part].text.toUpper() : unquote(t[part]));
        last = part;
    }
    return last;
}

bool isComparison(const Token& t)
{
    return t.kind == TokenKind::Op
        && (t.text == u"=" || t.text == u"<>" || t.text == u"!=" || t.text == u"<" || t.text == u"<="
            || t.text == u">" || t.text == u">=");
}

bool isAdditive(const Token& t) { return t.isOp(u"+") || t.isOp(u"-") || t.isOp(u"||"); }
bool isMultiplicative(const Token& t) { return t.isOp(u"*") || t.isOp(u"/"); }

std::optional<Call> callAt(const Tokens& t, int i)
{
    if (t[i].kind != TokenKind::Word) return std::nullopt;
    const int open = nextSignificant(t, i + 1);
    if (open < 0 || !t[open].isOp(u"(")) return std::nullopt;
    const int close = matchingClose(t, open);
    if (close < 0) return std::nullopt;
    const int before = prevSignificant(t, i - 1);
    return Call{i, open, close, before >= 0 && t[before].isOp(u".")};
}

void forEachCall(Tokens& t, std::initializer_list<QStringView> names, ScanOrder order,
                 const std::function<void(const Call&)>& visit)
{
    const auto named = [&](const Token& k) {
        if (names.size() == 0) return true;
        for (QStringView n : names)
            if (k.isWord(n)) return true;
        return false;
    };
    const auto at = [&](int i) {
        if (!named(t[i])) return;
        if (const auto c = callAt(t, i)) visit(*c);
    };
    if (order == ScanOrder::LeftToRight)
        for (int i = 0; i < int(t.size()); ++i) at(i);
    else
        for (int i = int(t.size()) - 1; i >= 0; --i) at(i);
}

} // namespace embedded::engine
