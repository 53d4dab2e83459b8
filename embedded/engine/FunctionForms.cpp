#include "FunctionForms.h"

#include "QueryBlocks.h"
#include "RewriteTokens.h"

namespace embedded::engine {

using namespace data::sql;

namespace {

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

} // namespace

Tokens functionForms(Tokens t)
{
    for (Token& k : t)
        if (k.isWord(u"MINUS")) k = word(QStringLiteral("EXCEPT"));
    forEachCall(t, {u"TRIM", u"EXTRACT"}, ScanOrder::RightToLeft, [&t](const Call& c) {
        if (c.qualified) return;
        const int open = c.open, close = c.close;
        const int from = fromIn(t, open + 1, close);
        Tokens replaced;
        if (t[c.name].isWord(u"EXTRACT")) {
            if (from < 0) fail(QStringLiteral("ORA-00907: missing right parenthesis"));
            const int field = nextSignificant(t, open + 1);
            static const char16_t* const fields[] = {u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND"};
            int code = 0;
            for (int k = 0; k < 6; ++k)
                if (t[field].isWord(fields[k])) code = kExtractYear + k;
            if (code == 0 || nextSignificant(t, field + 1) != from) fail(QStringLiteral("ORA-00907: missing right parenthesis"));
            replaced = call(QStringLiteral("ORA_EXTRACT"), {{number(code)}, range(t, from + 1, close)});
        } else {
            if (from < 0) return;   // TRIM(s): the registered function
            int k = nextSignificant(t, open + 1);
            int mode = kTrimBoth;
            if (t[k].isWord(u"LEADING")) mode = kTrimLeading;
            else if (t[k].isWord(u"TRAILING")) mode = kTrimTrailing;
            if (mode != kTrimBoth || t[k].isWord(u"BOTH")) k = nextSignificant(t, k + 1);
            // Without a character: blanks, as ORA_TRIM(mode, s).
            const Tokens set = k == from ? Tokens{} : range(t, k, from);
            const Tokens source = range(t, from + 1, close);
            if ((k != from && set.empty()) || source.empty()) fail(QStringLiteral("ORA-00936: missing expression"));
            replaced = set.empty() ? call(QStringLiteral("ORA_TRIM"), {{number(mode)}, source})
                                   : call(QStringLiteral("ORA_TRIM"), {{number(mode)}, set, source});
        }
        t.erase(t.begin() + c.name, t.begin() + close + 1);
        t.insert(t.begin() + c.name, replaced.begin(), replaced.end());
    });
    return t;
}

} // namespace embedded::engine
