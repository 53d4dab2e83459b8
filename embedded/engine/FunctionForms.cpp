#include "FunctionForms.h"

#include "QueryBlocks.h"

#include "platform/data/DatabaseError.h"

namespace embedded::engine {

using namespace data::sql;

namespace {

Token word(const QString& s) { return {TokenKind::Word, s}; }
Token op(const QString& s) { return {TokenKind::Op, s}; }
Token number(int n) { return {TokenKind::Number, QString::number(n)}; }

// "NAME(" + args joined by ", " + ")".
Tokens call(const QString& name, const std::vector<Tokens>& args)
{
    Tokens out{word(name), op(QStringLiteral("("))};
    for (size_t k = 0; k < args.size(); ++k) {
        if (k) out.insert(out.end(), {op(QStringLiteral(",")), {TokenKind::Space, QStringLiteral(" ")}});
        out.insert(out.end(), args[k].begin(), args[k].end());
    }
    out.push_back(op(QStringLiteral(")")));
    return out;
}

// The significant tokens of [first, last) as written, blanks kept inside.
Tokens range(const Tokens& t, int first, int last)
{
    const int f = nextSignificant(t, first);
    if (f < 0 || f >= last) return {};
    return Tokens(t.begin() + f, t.begin() + prevSignificant(t, last - 1) + 1);
}

// The top-level FROM inside [first, last), or -1.
int fromIn(const Tokens& t, int first, int last)
{
    for (int j = first, depth = 0; j < last; ++j) {
        if (t[j].isOp(u"(")) ++depth;
        else if (t[j].isOp(u")")) --depth;
        else if (depth == 0 && t[j].isWord(u"FROM")) return j;
    }
    return -1;
}

[[noreturn]] void fail(const char* message) { throw data::DatabaseError(QString::fromLatin1(message)); }

} // namespace

Tokens functionForms(Tokens t)
{
    for (int i = int(t.size()) - 1; i >= 0; --i) {
        if (t[i].isWord(u"MINUS")) { t[i] = word(QStringLiteral("EXCEPT")); continue; }
        const bool trim = t[i].isWord(u"TRIM"), extract = t[i].isWord(u"EXTRACT");
        if (!trim && !extract) continue;
        const int before = prevSignificant(t, i - 1);
        const int open = nextSignificant(t, i + 1);
        if ((before >= 0 && t[before].isOp(u".")) || open < 0 || !t[open].isOp(u"(")) continue;
        const int close = matchingClose(t, open);
        if (close < 0) continue;
        const int from = fromIn(t, open + 1, close);
        Tokens replaced;
        if (extract) {
            if (from < 0) fail("ORA-00907: missing right parenthesis");
            const int field = nextSignificant(t, open + 1);
            static const char16_t* const fields[] = {u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND"};
            int code = 0;
            for (int k = 0; k < 6; ++k)
                if (t[field].isWord(fields[k])) code = kExtractYear + k;
            if (code == 0 || nextSignificant(t, field + 1) != from) fail("ORA-00907: missing right parenthesis");
            replaced = call(QStringLiteral("ORA_EXTRACT"), {{number(code)}, range(t, from + 1, close)});
        } else {
            if (from < 0) continue;   // TRIM(s): the registered function
            int k = nextSignificant(t, open + 1);
            int mode = kTrimBoth;
            if (t[k].isWord(u"LEADING")) mode = kTrimLeading;
            else if (t[k].isWord(u"TRAILING")) mode = kTrimTrailing;
            if (mode != kTrimBoth || t[k].isWord(u"BOTH")) k = nextSignificant(t, k + 1);
            // Without a character: blanks, as ORA_TRIM(mode, s).
            const Tokens set = k == from ? Tokens{} : range(t, k, from);
            const Tokens source = range(t, from + 1, close);
            if ((k != from && set.empty()) || source.empty()) fail("ORA-00936: missing expression");
            replaced = set.empty() ? call(QStringLiteral("ORA_TRIM"), {{number(mode)}, source})
                                   : call(QStringLiteral("ORA_TRIM"), {{number(mode)}, set, source});
        }
        t.erase(t.begin() + i, t.begin() + close + 1);
        t.insert(t.begin() + i, replaced.begin(), replaced.end());
    }
    return t;
}

} // namespace embedded::engine
