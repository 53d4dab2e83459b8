#include "Placeholders.h"

#include "DatabaseError.h"
#include "SqlTokenizer.h"

namespace data::sql {

ParameterScan scanParameters(const QString& sql)
{
    const Tokens t = tokenize(sql);
    ParameterScan scan;
    for (const Token& tok : t) {
        if (tok.kind != TokenKind::Param) continue;
        const QString upper = tok.paramName().toUpper();
        if (!scan.occurrences.contains(upper)) scan.names << tok.paramName();
        scan.occurrences << upper;
    }
    const int f = nextSignificant(t, 0);
    if (f >= 0 && (t[f].isWord(u"BEGIN") || t[f].isWord(u"DECLARE"))) {
        for (const QString& n : scan.names)
            if (scan.occurrences.count(n.toUpper()) > 1)
                throw DatabaseError(QStringLiteral("Parameter '%1' is used more than once in a PL/SQL block").arg(n));
    }
    return scan;
}

QString normalisePlaceholders(const QString& sql, PlaceholderStyle style)
{
    Tokens t = tokenize(sql);
    for (Token& tok : t) {
        if (tok.kind == TokenKind::Param) {
            tok.text = style == PlaceholderStyle::Positional ? QStringLiteral("?") : tok.text.toUpper();
        } else if (tok.kind == TokenKind::Comment) {
            for (int i = tok.text.size() - 2; i >= 0; --i)
                if (tok.text[i] == u':' && !tok.text[i + 1].isSpace()) tok.text.insert(i + 1, u' ');
        }
    }
    return join(t);
}

} // namespace data::sql
