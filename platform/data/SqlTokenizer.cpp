#include "SqlTokenizer.h"

namespace data::sql {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Reads up to the closing quote; a doubled quote stands for one. An
// unterminated literal runs to the end and is left for the server to refuse.
int quotedEnd(const QString& s, int start, QChar quote)
{
    int i = start + 1;
    const int n = s.size();
    while (i < n) {
        if (s[i] == quote) {
            if (i + 1 < n && s[i + 1] == quote) { i += 2; continue; }
            return i + 1;
        }
        ++i;
    }
    return n;
}

} // namespace

Tokens tokenize(const QString& s)
{
    Tokens out;
    const int n = s.size();
    int i = 0;
    auto push = [&](TokenKind k, int from, int to) { out.push_back({k, s.mid(from, to - from)}); };
    while (i < n) {
        const QChar c = s[i];
        const QChar c1 = i + 1 < n ? s[i + 1] : QChar();
        int j = i + 1;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace()) ++j;
            push(TokenKind::Space, i, j);
        } else if (c == u'-' && c1 == u'-') {
            while (j < n && s[j] != u'\n') ++j;
            push(TokenKind::Comment, i, j);
        } else if (c == u'/' && c1 == u'*') {
            const int end = s.indexOf(QStringLiteral("*/"), i + 2);
            j = end < 0 ? n : end + 2;
            push(TokenKind::Comment, i, j);
        } else if (c == u'\'') {
            push(TokenKind::String, i, j = quotedEnd(s, i, c));
        } else if (c == u'"') {
            push(TokenKind::QuotedIdent, i, j = quotedEnd(s, i, c));
        } else if (isWordStart(c)) {
            while (j < n && isWordPart(s[j])) ++j;
            push(TokenKind::Word, i, j);
        } else if (c.isDigit() || (c == u'.' && c1.isDigit())) {
            while (j < n && s[j].isDigit()) ++j;
            if (j < n && s[j] == u'.' && c != u'.') {
                ++j;
                while (j < n && s[j].isDigit()) ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                int k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit()) ++j;
                }
            }
            push(TokenKind::Number, i, j);
        } else if (c == u':' && isWordStart(c1)) {
            j = i + 2;
            while (j < n && isWordPart(s[j])) ++j;
            push(TokenKind::Param, i, j);
        } else {
            static const QString twoCharOps[] = {QStringLiteral("||"), QStringLiteral("<="), QStringLiteral(">="),
                                                 QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral(":="),
                                                 QStringLiteral("=>"), QStringLiteral("::")};
            for (const QString& op : twoCharOps) {
                if (c == op[0] && c1 == op[1]) { j = i + 2; break; }
            }
            push(TokenKind::Op, i, j);
        }
        i = j;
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
    QString tail;
    static const QString blank = QStringLiteral(" ");
    static const QString lineBreak = QStringLiteral("\n");
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        const Token& tok = *it;
        if (tok.kind != TokenKind::Space && !tail.isEmpty()) {
            const Tokens back = tokenize(tok.text + tail);
            if (back.front().text != tok.text || back.front().kind != tok.kind) {
                const QString& gap = tok.kind == TokenKind::Comment && tok.text.startsWith(u"--") ? lineBreak : blank;
                pieces.push_back(gap);
                tail = gap + tail;
            }
        }
        pieces.push_back(tok.text);
        tail = (tok.text + tail).left(lookahead);
    }
    QString s;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) s += *it;
    return s;
}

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
    QString s = t.text.mid(1, t.text.size() - (t.text.endsWith(u'"') && t.text.size() > 1 ? 2 : 1));
    return s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

} // namespace data::sql
