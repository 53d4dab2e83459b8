/*
 * Finds the ":name" parameters of a statement through the tokenizer and rewrites its text for Qt.
 * The scan's occurrences and the rewritten text both follow token order, so the n-th "?" belongs
 * to the n-th occurrence. Scans are cached by exact statement text behind a mutex.
 */
#include "Placeholders.h"

#include "DatabaseError.h"
#include "SqlTokenizer.h"

#include <QHash>
#include <QMutex>

namespace data::sql {

ParameterScan scanParameters(const QString& sql)
{
    const Tokens t = tokenize(sql);
    ParameterScan scan;
    for (const Token& tok : t) {
        if (tok.kind != TokenKind::Param) continue;
        const QString upper = tok.paramName().toUpper();
        // A statement using :Id and then :ID gives one name, "Id", but two occurrences of "ID".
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

ParameterScan cachedParameterScan(const QString& sql)
{
    static QMutex mutex;
    static QHash<QString, ParameterScan> scans;
    constexpr int kMaxEntries = 2000;   // run-time built search statements must not grow it forever
    {
        QMutexLocker lock(&mutex);
        const auto it = scans.constFind(sql);
        if (it != scans.constEnd()) return *it;
    }
    // Scanned outside the lock, so two threads may scan the same new text; their results are equal
    // and the later insert replaces the earlier.
    ParameterScan scan = scanParameters(sql);
    if (QStringView(sql).trimmed().startsWith(QLatin1String("SET"), Qt::CaseInsensitive)) return scan;
    QMutexLocker lock(&mutex);
    if (scans.size() >= kMaxEntries) scans.clear();
    scans.insert(sql, scan);
    return scan;
}

QString normalisePlaceholders(const QString& sql, PlaceholderStyle style)
{
    Tokens t = tokenize(sql);
    for (Token& tok : t) {
        if (tok.kind == TokenKind::Param) {
            tok.text = style == PlaceholderStyle::Positional ? QStringLiteral("?") : tok.text.toUpper();
        } else if (tok.kind == TokenKind::Comment) {
            // Starts at size - 2 so that i + 1 exists, and runs backwards so that an insertion
            // does not shift the characters still to be looked at: "--a:b" becomes "--a: b".
            for (int i = tok.text.size() - 2; i >= 0; --i)
                if (tok.text[i] == u':' && !tok.text[i + 1].isSpace()) tok.text.insert(i + 1, u' ');
        }
    }
    return join(t);
}

QString setRolePassword(const QString& sql)
{
    const Tokens t = tokenize(sql);
    std::vector<int> s;
    for (int i = nextSignificant(t, 0); i >= 0; i = nextSignificant(t, i + 1)) s.push_back(i);
    // Six significant tokens is the shortest form: SET, ROLE, r, IDENTIFIED, BY, p.
    if (s.size() < 6 || !t[s[0]].isWord(u"SET") || !t[s[1]].isWord(u"ROLE")) return {};
    for (size_t i = 2; i + 2 < s.size(); ++i)
        if (t[s[i]].isWord(u"IDENTIFIED") && t[s[i + 1]].isWord(u"BY")) return unquote(t[s[i + 2]]);
    return {};
}

} // namespace data::sql
