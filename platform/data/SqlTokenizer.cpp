/*
 * Cuts SQL text into tokens, puts them back together and finds neighbours and matching brackets
 * among them. scanToken() alone decides where a token ends; tokenize() calls it from each end to
 * the next, so the pieces cover the input without gaps. joinSeparated() asks the same function
 * whether two neighbours would run together, which keeps both directions in step. The index
 * helpers work on the finished list and return -1 when they find nothing.
 */
#include "SqlTokenizer.h"

#include <utility>

namespace data::sql {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Reads up to the closing quote; a doubled quote stands for one. An
// unterminated literal runs to the end and is left for the server to refuse.
int quotedEnd(QStringView s, int start, QChar quote)
{
    int i = start + 1;
    const int n = int(s.size());
    while (i < n) {
        if (s[i] == quote) {
            // For 'a''b' the scan meets the pair at 2 and 3, jumps to 4 and ends at 6, one past
            // the last quote.
            if (i + 1 < n && s[i + 1] == quote) { i += 2; continue; }
            return i + 1;
        }
        ++i;
    }
    return n;
}

} // namespace

namespace {

// The kind of the token starting at `i`, and where it ends.
std::pair<TokenKind, int> scanToken(QStringView s, int i)
{
    const int n = int(s.size());
    const QChar c = s[i];
    // At the end of the text this is the null character, which matches none of the tests below.
    const QChar c1 = i + 1 < n ? s[i + 1] : QChar();
    int j = i + 1;
    if (c.isSpace()) {
        while (j < n && s[j].isSpace()) ++j;
        return {TokenKind::Space, j};
    }
    if (c == u'-' && c1 == u'-') {
        while (j < n && s[j] != u'\n') ++j;
        return {TokenKind::Comment, j};
    }
    if (c == u'/' && c1 == u'*') {
        const qsizetype close = s.indexOf(u"*/", i + 2);
        return {TokenKind::Comment, close < 0 ? n : int(close) + 2};
    }
    if (c == u'\'') return {TokenKind::String, quotedEnd(s, i, c)};
    if (c == u'"') return {TokenKind::QuotedIdent, quotedEnd(s, i, c)};
    if (isWordStart(c)) {
        while (j < n && isWordPart(s[j])) ++j;
        return {TokenKind::Word, j};
    }
    if (c.isDigit() || (c == u'.' && c1.isDigit())) {
        while (j < n && s[j].isDigit()) ++j;
        if (j < n && s[j] == u'.' && c != u'.') {
            ++j;
            while (j < n && s[j].isDigit()) ++j;
        }
        // The exponent counts only if a digit follows: "1e+5" is one number, while "1e" gives the
        // number "1" and the word "e".
        if (j < n && (s[j] == u'e' || s[j] == u'E')) {
            int k = j + 1;
            if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
            if (k < n && s[k].isDigit()) {
                j = k;
                while (j < n && s[j].isDigit()) ++j;
            }
        }
        return {TokenKind::Number, j};
    }
    // A colon needs a word start after it to make a parameter. ":=" and "::" fall through to the
    // operators, and ":1" becomes the operator ":" and a number.
    if (c == u':' && isWordStart(c1)) {
        j = i + 2;
        while (j < n && isWordPart(s[j])) ++j;
        return {TokenKind::Param, j};
    }
    static const QStringView ops[] = {u"||", u"<=", u">=", u"<>", u"!=", u":=", u"=>", u"::"};
    for (QStringView op : ops)
        if (c == op[0] && c1 == op[1]) return {TokenKind::Op, i + 2};
    return {TokenKind::Op, j};
}

} // namespace

Tokens tokenize(const QString& s)
{
    Tokens out;
    const int n = int(s.size());
    for (int i = 0; i < n;) {
        const auto [kind, end] = scanToken(s, i);
        out.push_back({kind, s.mid(i, end - i)});
        i = end;
    }
    return out;
}

QString join(const Tokens& tokens)
{
    QString s;
    for (const Token& t : tokens) s += t.text;
    return s;
}

QString joinSeparated(const Tokens& tokens)
{
    // Where a token ends depends on at most the three characters after it
    // (a number's exponent "e+5"), so each token is read back with what
    // follows it, from the last one to the first.
    constexpr int lookahead = 3;
    std::vector<QStringView> pieces;
    pieces.reserve(tokens.size() * 2);
    QString tail;    // the first characters after the token, at most `lookahead`
    QString probe;   // the token and its tail, read back
    static const QString blank = QStringLiteral(" ");
    static const QString lineBreak = QStringLiteral("\n");
    // For "SELECT" "NULL", the tail is "NUL" when "SELECT" is reached. "SELECTNUL" reads back as
    // nine characters instead of six, so a blank goes between. The tail spans short tokens too:
    // "1" before "e" "+" "5" sees "e+5". The pieces gather in reverse order and are views into the
    // tokens.
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        const Token& tok = *it;
        if (tok.kind != TokenKind::Space && !tail.isEmpty()) {
            probe.truncate(0);
            probe.append(tok.text).append(tail);
            const auto [kind, end] = scanToken(probe, 0);
            if (end != tok.text.size() || kind != tok.kind) {
                const QString& gap = tok.kind == TokenKind::Comment && tok.text.startsWith(u"--") ? lineBreak : blank;
                pieces.push_back(gap);
                tail.prepend(gap);
            }
        }
        pieces.push_back(tok.text);
        tail.prepend(QStringView(tok.text).left(lookahead));
        tail.truncate(lookahead);
    }
    QString s;
    qsizetype size = 0;
    for (QStringView p : pieces) size += p.size();
    s.reserve(size);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) s += *it;
    return s;
}

// `from` itself is tested too, so a caller moving on from a token passes the index after it.
int nextSignificant(const Tokens& t, int from)
{
    for (int i = from; i < int(t.size()); ++i)
        if (t[i].isSignificant()) return i;
    return -1;
}

int prevSignificant(const Tokens& t, int from)
{
    for (int i = from; i >= 0; --i)
        if (t[i].isSignificant()) return i;
    return -1;
}

// `open` must be the index of the "(" itself, since the depth starts there. In "((a))" it runs 1,
// 2, 1, 0. Brackets inside strings and comments belong to other tokens and are not counted.
int matchingClose(const Tokens& t, int open)
{
    int depth = 0;
    for (int i = open; i < int(t.size()); ++i) {
        if (t[i].isOp(u"(")) ++depth;
        else if (t[i].isOp(u")") && --depth == 0) return i;
    }
    return -1;
}

int matchingOpen(const Tokens& t, int close)
{
    int depth = 0;
    for (int i = close; i >= 0; --i) {
        if (t[i].isOp(u")")) ++depth;
        else if (t[i].isOp(u"(") && --depth == 0) return i;
    }
    return -1;
}

QString unquote(const Token& t)
{
    if (t.kind != TokenKind::QuotedIdent) return t.text;
    // Two characters go when the closing quote is there, one when the identifier is unterminated.
    // The size test keeps a lone quote from counting as both.
    QString s = t.text.mid(1, t.text.size() - (t.text.endsWith(u'"') && t.text.size() > 1 ? 2 : 1));
    return s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

} // namespace data::sql
