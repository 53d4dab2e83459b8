// The tokenizer and the Oracle-to-SQLite rewrite of the embedded engine. Any
// text tokenises without losing a character. A statement the rewrite takes
// (every literal, quoted name and comment closed) comes out without fused
// words or new comments: tokenised again, every word
// is one of the input's or one the engine brings, every comment, literal,
// quoted name and number was in the input (or, for a write's checks, a text
// holding a name of the input), and the parameters are the same.
#include "DatabaseError.h"
#include "FuzzCheck.h"
#include "OracleRewrite.h"
#include "ServerContract.h"
#include "SqlTokenizer.h"

#include <QSet>

#include <algorithm>
#include <cstdint>

using namespace data::sql;
using namespace embedded::engine;

namespace {

const RoutineCatalog& routines()
{
    static const RoutineCatalog catalog{
        {QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"), false},
        {QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), true},
        {QStringLiteral("KORVA.PERMISSAO_EMPRESA"), false},
        {QStringLiteral("KORVA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE"), false},
    };
    return catalog;
}

const QSet<QString>& engineWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> w{QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("NULL"),
                        QStringLiteral("NULLS"), QStringLiteral("FIRST"), QStringLiteral("LAST"),
                        QStringLiteral("ORA_CONCAT"), QStringLiteral("ORA_IMPLICIT_DATE"),
                        QStringLiteral("ORA_SYSDATE"), QStringLiteral("ORA_USER"),
                        // a join on NVL(a, b) gains "AND (a = x OR b = x)"
                        QStringLiteral("AND"), QStringLiteral("OR"),
                        // arithmetic, conversions, aggregates and ROWNUM's forms
                        QStringLiteral("ORA_ADD"), QStringLiteral("ORA_SUB"), QStringLiteral("ORA_DIVISOR"),
                        QStringLiteral("TO_NUMBER"), QStringLiteral("ORA_LISTAGG"), QStringLiteral("ORA_SCALAR"),
                        QStringLiteral("DISTINCT"), QStringLiteral("ORA_TOPN"), QStringLiteral("LIMIT"),
                        QStringLiteral("ROW_NUMBER"), QStringLiteral("OVER"),
                        // a date compared with a text reads it with TO_DATE; a write checks each value
                        QStringLiteral("TO_DATE"), QStringLiteral("ORA_COLUMN_VALUE"), QStringLiteral("AS"),
                        // TRIM(LEADING c FROM s), EXTRACT(YEAR FROM d), MINUS
                        QStringLiteral("ORA_TRIM"), QStringLiteral("ORA_EXTRACT"), QStringLiteral("EXCEPT"),
                        // NVL with a second argument that raises no error as SQLite's own
                        QStringLiteral("IFNULL"),
                        // the outer-join mark (+) as LEFT JOIN ... ON, the rest of its conditions in WHERE
                        QStringLiteral("LEFT"), QStringLiteral("JOIN"), QStringLiteral("ON"), QStringLiteral("WHERE"),
                        // two UNION ALL branches split by [NOT] EXISTS as one, an item that differs as a CASE
                        QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"),
                        QStringLiteral("END")};
        for (auto it = routines().cbegin(); it != routines().cend(); ++it)
            w << embedded::sqlFunctionName(it.key());
        return w;
    }();
    return words;
}

QStringList ofKind(const Tokens& tokens, TokenKind kind)
{
    QStringList out;
    for (const Token& t : tokens)
        if (t.kind == kind)
            out << (kind == TokenKind::Word || kind == TokenKind::Param ? t.text.toUpper() : t.text);
    return out;
}

// A literal, quoted name or block comment left open runs to the end of the
// text, so whatever the rewrite appends falls inside it: no valid statement.
bool closed(const Token& t)
{
    if (t.kind == TokenKind::Comment)
        return !t.text.startsWith(u"/*") || (t.text.size() >= 4 && t.text.endsWith(u"*/"));
    if (t.kind != TokenKind::String && t.kind != TokenKind::QuotedIdent)
        return true;
    const QChar quote = t.text.front();
    return t.text.size() >= 2 && t.text.endsWith(quote) && t.text.count(quote) % 2 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString in = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Tokens tokens = tokenize(in);
    fuzzCheck(join(tokens) == in, "the tokenizer lost a character");
    if (!std::all_of(tokens.cbegin(), tokens.cend(), closed))
        return 0;

    Rewritten r;
    try {
        r = rewriteForEmbedded(in, routines());
    } catch (const data::DatabaseError&) {
        return 0;
    }
    if (r.kind != Rewritten::Kind::Statement)
        return 0;
    const Tokens out = tokenize(r.sql);

    const QStringList inWordList = ofKind(tokens, TokenKind::Word);
    const QSet<QString> inWords(inWordList.cbegin(), inWordList.cend());
    for (const QString& w : ofKind(out, TokenKind::Word))
        fuzzCheck(inWords.contains(w) || engineWords().contains(w), "the rewrite fused words or made up one");

    const QStringList inComments = ofKind(tokens, TokenKind::Comment);
    for (const QString& c : ofKind(out, TokenKind::Comment))
        fuzzCheck(inComments.contains(c), "the rewrite opened a comment");
    fuzzCheck(ofKind(out, TokenKind::Comment).size() <= inComments.size(), "the rewrite opened a comment");

    // A write names its table and column to ORA_COLUMN_VALUE as texts: names of the input.
    QSet<QString> names(inWords);
    for (const Token& t : tokens)
        if (t.kind == TokenKind::QuotedIdent) names << unquote(t);
    const auto isName = [&names](const QString& literal) {
        return literal.size() >= 2 && names.contains(literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    };
    for (TokenKind kind : {TokenKind::String, TokenKind::QuotedIdent, TokenKind::Number}) {
        const QStringList seen = ofKind(tokens, kind);
        for (const QString& t : ofKind(out, kind))
            fuzzCheck(seen.contains(t) || (kind == TokenKind::Number && (t == u"1.0" || (t.size() == 1 && t[0] <= u'7')))
                          || (kind == TokenKind::String && isName(t)),
                      "a literal, quoted name or number changed in the rewrite");
    }

    // The same parameters; ROWNUM's bound may move into LIMIT (the engine binds
    // in the order of the rewritten text).
    QStringList before = ofKind(tokens, TokenKind::Param), after = ofKind(out, TokenKind::Param);
    before.sort();
    after.sort();
    fuzzCheck(before == after, "the parameters differ before and after the rewrite");
    return 0;
}
