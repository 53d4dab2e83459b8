#pragma once
// Splits SQL text into tokens without losing a character: joining the texts
// of the tokens gives the input back. String literals, quoted identifiers,
// comments and ":name" parameters each come out whole, so later passes never
// touch what is inside them.

#include <QString>
#include <cstddef>
#include <vector>

namespace data::sql {

enum class TokenKind { Space, Comment, String, QuotedIdent, Word, Number, Param, Op };

struct Token {
    TokenKind kind;
    QString text;

    bool isSignificant() const { return kind != TokenKind::Space && kind != TokenKind::Comment; }
    // The size first: most tokens differ from the one asked for by it.
    bool isOp(QStringView op) const { return kind == TokenKind::Op && text.size() == op.size() && text == op; }
    bool isWord(QStringView w) const
    {
        return kind == TokenKind::Word && text.size() == w.size() && text.compare(w, Qt::CaseInsensitive) == 0;
    }
    // A literal's size is known where it is written, not counted at each call.
    template <std::size_t N>
    bool isOp(const char16_t (&op)[N]) const { return isOp(QStringView(op, qsizetype(N - 1))); }
    template <std::size_t N>
    bool isWord(const char16_t (&w)[N]) const { return isWord(QStringView(w, qsizetype(N - 1))); }
    // Parameter name without the colon.
    QString paramName() const { return kind == TokenKind::Param ? text.mid(1) : QString(); }
};

using Tokens = std::vector<Token>;

Tokens tokenize(const QString& sql);
QString join(const Tokens& tokens);
// The same text, with a blank (a line break after a line comment) wherever two
// neighbours would otherwise read back as other tokens: "SELECT" "NULL",
// "/" "*", "-" "-", "'a'" "'b'". Tokenising the result gives the tokens back.
QString joinSeparated(const Tokens& tokens);

// Index of the next / previous significant token, or -1.
int nextSignificant(const Tokens& t, int from);
int prevSignificant(const Tokens& t, int from);
// Index of the token closing the bracket opened at `open`, or -1.
int matchingClose(const Tokens& t, int open);
int matchingOpen(const Tokens& t, int close);

// The name a quoted identifier stands for ("a""b" -> a"b); any other token as written.
QString unquote(const Token& t);

} // namespace data::sql
