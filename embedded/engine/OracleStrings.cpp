#include "OracleStrings.h"

#include "FunctionForms.h"
#include "OracleValues.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace embedded::engine {

namespace {

using namespace value;

void error(sqlite3_context* ctx, const QString& message) { sqlite3_result_error(ctx, message.toUtf8().constData(), -1); }

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return true;
    return false;
}

void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    QString s = text(argv[0]);
    bool wordStart = true;
    for (QChar& c : s) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = !c.isLetterOrNumber();
    }
    resultText(ctx, s);
}

void fnConcat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultText(ctx, text(argv[0]) + text(argv[1]));
}

// TRANSLATE(s, from, to): each character of `from` becomes the one at its
// place in `to`, or goes when `to` is shorter.
void fnTranslate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const QString s = text(argv[0]), from = text(argv[1]), to = text(argv[2]);
    QString out;
    for (QChar c : s) {
        const qsizetype at = from.indexOf(c);
        if (at < 0) out += c;
        else if (at < to.size()) out += to[at];
    }
    resultText(ctx, out);
}

QString trimmed(QString s, const QString& set, bool leading, bool trailing)
{
    qsizetype b = 0, e = s.size();
    while (leading && b < e && set.contains(s[b])) ++b;
    while (trailing && e > b && set.contains(s[e - 1])) --e;
    return s.mid(b, e - b);
}

void trimSide(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool leading)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    resultText(ctx, trimmed(text(argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral(" "), leading, !leading));
}

void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { trimSide(ctx, argc, argv, true); }
void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { trimSide(ctx, argc, argv, false); }

// ORA_TRIM(mode, [character,] s).
void fnOraTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const int mode = sqlite3_value_int(argv[0]);
    const QString set = argc > 2 ? text(argv[1]) : QStringLiteral(" ");
    if (set.size() != 1) { error(ctx, QStringLiteral("ORA-30001: trim set should have only one character")); return; }
    resultText(ctx, trimmed(text(argv[argc - 1]), set, mode != kTrimTrailing, mode != kTrimLeading));
}

// ASCII and CHR in the database's character set, AL32UTF8: a character's
// UTF-8 bytes read as one number ('é' is 50089).
void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString s = text(argv[0]);
    if (s.isEmpty()) { sqlite3_result_null(ctx); return; }
    const QByteArray u = s.left(s.at(0).isHighSurrogate() ? 2 : 1).toUtf8();
    qint64 n = 0;
    for (char b : u) n = n * 256 + quint8(b);
    sqlite3_result_int64(ctx, n);
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    const auto n = number(argv[0]);
    if (!n) { error(ctx, QString::fromLatin1(kInvalidNumber)); return; }
    qint64 v = qint64(std::trunc(n->real()));
    if (v < 0 || v > 0xFFFFFFFFLL) { error(ctx, QStringLiteral("ORA-01426: numeric overflow")); return; }
    QByteArray bytes;
    do { bytes.prepend(char(v & 0xFF)); v >>= 8; } while (v > 0);
    resultText(ctx, QString::fromUtf8(bytes));
}

// MOD(m, n): m - n * TRUNC(m / n), the sign of m; n = 0 gives m.
void fnMod(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const auto m = number(argv[0]), n = number(argv[1]);
    if (!m || !n) { error(ctx, QString::fromLatin1(kInvalidNumber)); return; }
    if (n->real() == 0) { resultNumber(ctx, *m); return; }
    if (m->whole && n->whole) { sqlite3_result_int64(ctx, n->i == -1 ? 0 : m->i % n->i); return; }
    resultDouble(ctx, std::fmod(m->real(), n->real()));
}

// REMAINDER(m, n): m - n * N, N the whole number nearest m / n (the even one at a half).
void fnRemainder(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const auto m = number(argv[0]), n = number(argv[1]);
    if (!m || !n) { error(ctx, QString::fromLatin1(kInvalidNumber)); return; }
    if (n->real() == 0) { error(ctx, QStringLiteral("ORA-01476: divisor is equal to zero")); return; }
    resultDouble(ctx, std::remainder(m->real(), n->real()));
}

// EXTRACT from a DATE: the year, month and day; Oracle keeps the time fields for TIMESTAMP.
void fnExtract(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    const int field = sqlite3_value_int(argv[0]);
    if (field >= kExtractHour) { error(ctx, QStringLiteral("ORA-30076: invalid extract field for extract source")); return; }
    const auto d = date(argv[1]);
    if (!d) { error(ctx, QStringLiteral("ORA-30076: invalid extract field for extract source")); return; }
    sqlite3_result_int(ctx, field == kExtractYear ? d->date().year() : field == kExtractMonth ? d->date().month() : d->date().day());
}

// TO_NUMBER(s, mask): the mask's 9 and 0 are digits, D or "." the decimal
// point, G or "," a group separator, S or MI a sign, "$" and FM nothing; the
// text must fit the mask (ORA-01722).
void fnToNumberMask(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    QString mask = text(argv[1]).toUpper();
    const QString s = text(argv[0]).trimmed();
    if (mask.startsWith(QLatin1String("FM"))) mask = mask.mid(2);
    const bool trailingMinus = mask.endsWith(QLatin1String("MI"));
    if (trailingMinus) mask.chop(2);
    const bool signFirst = mask.startsWith(u'S'), signLast = !signFirst && mask.endsWith(u'S');
    if (signFirst) mask = mask.mid(1);
    if (signLast) mask.chop(1);
    QString body = s, sign;
    if ((signFirst) && !body.isEmpty() && (body[0] == u'+' || body[0] == u'-')) { sign = body.left(1); body = body.mid(1); }
    else if ((signLast || trailingMinus) && !body.isEmpty() && (body.back() == u'+' || body.back() == u'-')) {
        sign = body.right(1);
        body.chop(1);
    } else if (!body.isEmpty() && body[0] == u'-') { sign = QStringLiteral("-"); body = body.mid(1); }
    const auto invalid = [ctx] { error(ctx, QString::fromLatin1(kInvalidNumber)); };
    // Digits right-aligned to the mask's digits before its point; at most its decimals after.
    const qsizetype maskPoint = mask.indexOf(QRegularExpression(QStringLiteral("[D.]")));
    const QString maskInt = maskPoint < 0 ? mask : mask.left(maskPoint), maskFrac = maskPoint < 0 ? QString() : mask.mid(maskPoint + 1);
    const qsizetype point = body.indexOf(u'.');
    if ((point >= 0) != (maskPoint >= 0) && point >= 0) { invalid(); return; }
    QString intPart = point < 0 ? body : body.left(point), frac = point < 0 ? QString() : body.mid(point + 1);
    int intDigits = 0;
    for (QChar c : maskInt)
        if (c == u'9' || c == u'0') ++intDigits;
    int fracDigits = 0;
    for (QChar c : maskFrac)
        if (c == u'9' || c == u'0') ++fracDigits;
    intPart.remove(u',');
    intPart.remove(u'$');
    for (QChar c : intPart + frac)
        if (!c.isDigit()) { invalid(); return; }
    if (intPart.size() > intDigits || frac.size() > fracDigits || (intPart.isEmpty() && frac.isEmpty())) { invalid(); return; }
    const double v = (sign + (intPart.isEmpty() ? QStringLiteral("0") : intPart) + (frac.isEmpty() ? QString() : u'.' + frac)).toDouble();
    resultDouble(ctx, v);
}

// Oracle's match flags: i and c (case, the last wins), n (a dot matches a
// line break), m (^ and $ at each line), x (blanks in the pattern ignored).
std::optional<QRegularExpression> regex(sqlite3_context* ctx, sqlite3_value* pattern, sqlite3_value* flags)
{
    QRegularExpression::PatternOptions o = QRegularExpression::NoPatternOption;
    const QString f = flags && !isNull(flags) ? text(flags) : QString();
    for (QChar c : f) {
        switch (c.unicode()) {
        case 'i': o |= QRegularExpression::CaseInsensitiveOption; break;
        case 'c': o &= ~QRegularExpression::CaseInsensitiveOption; break;
        case 'n': o |= QRegularExpression::DotMatchesEverythingOption; break;
        case 'm': o |= QRegularExpression::MultilineOption; break;
        case 'x': o |= QRegularExpression::ExtendedPatternSyntaxOption; break;
        default:
            error(ctx, QStringLiteral("ORA-01760: illegal argument for function"));
            return std::nullopt;
        }
    }
    QRegularExpression re(text(pattern), o);
    if (!re.isValid()) {
        error(ctx, QStringLiteral("ORA-12725: unmatched parentheses in regular expression"));
        return std::nullopt;
    }
    return re;
}

// A whole-number argument at `i`, or `fallback` when absent; false after an error.
bool position(sqlite3_context* ctx, int argc, sqlite3_value** argv, int i, qint64 fallback, qint64* out)
{
    *out = fallback;
    if (i >= argc) return true;
    const auto n = number(argv[i]);
    if (!n) { error(ctx, QString::fromLatin1(kInvalidNumber)); return false; }
    *out = qint64(std::trunc(n->real()));
    if (*out < 1) {   // a position and an occurrence count from 1
        error(ctx, QStringLiteral("ORA-01428: argument '%1' is out of range").arg(*out));
        return false;
    }
    return true;
}

void fnRegexpLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    const auto re = regex(ctx, argv[1], argc > 2 ? argv[2] : nullptr);
    if (!re) return;
    sqlite3_result_int(ctx, re->match(text(argv[0])).hasMatch() ? 1 : 0);
}

// REGEXP_SUBSTR(s, p[, position[, occurrence[, flags[, subexpression]]]]).
void fnRegexpSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    qint64 pos = 1, occ = 1, sub = 0;
    if (!position(ctx, argc, argv, 2, 1, &pos) || !position(ctx, argc, argv, 3, 1, &occ)) return;
    if (argc > 5) {
        const auto n = number(argv[5]);
        if (!n || n->real() < 0 || n->real() > 9) { error(ctx, QStringLiteral("ORA-01428: argument is out of range")); return; }
        sub = qint64(n->real());
    }
    const auto re = regex(ctx, argv[1], argc > 4 ? argv[4] : nullptr);
    if (!re) return;
    auto it = re->globalMatch(text(argv[0]), pos - 1);
    for (qint64 k = 1; it.hasNext(); ++k) {
        const QRegularExpressionMatch m = it.next();
        if (k == occ) { resultText(ctx, m.captured(int(sub))); return; }
    }
    sqlite3_result_null(ctx);
}

// REGEXP_REPLACE(s, p[, replacement[, position[, occurrence[, flags]]]]): occurrence 0 replaces all.
void fnRegexpReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    if (isNull(argv[1])) { sqlite3_result_value(ctx, argv[0]); return; }
    qint64 pos = 1, occ = 0;
    if (!position(ctx, argc, argv, 3, 1, &pos)) return;
    if (argc > 4) {
        const auto n = number(argv[4]);
        if (!n || n->real() < 0) { error(ctx, QStringLiteral("ORA-01428: argument is out of range")); return; }
        occ = qint64(n->real());
    }
    const auto re = regex(ctx, argv[1], argc > 5 ? argv[5] : nullptr);
    if (!re) return;
    const QString s = text(argv[0]);
    const QString replacement = argc > 2 ? text(argv[2]) : QString();
    QString out = s.left(pos - 1);
    qsizetype at = pos - 1;
    auto it = re->globalMatch(s, pos - 1);
    for (qint64 k = 1; it.hasNext(); ++k) {
        const QRegularExpressionMatch m = it.next();
        if (occ != 0 && k != occ) continue;
        out += s.mid(at, m.capturedStart() - at);
        // \1 to \9 stand for the groups.
        for (qsizetype r = 0; r < replacement.size(); ++r) {
            if (replacement[r] == u'\\' && r + 1 < replacement.size() && replacement[r + 1].isDigit()) {
                out += m.captured(replacement[r + 1].digitValue());
                ++r;
            } else {
                out += replacement[r];
            }
        }
        at = m.capturedEnd();
        if (occ != 0) break;
    }
    out += s.mid(at);
    resultText(ctx, out);
}

// REGEXP_COUNT(s, p[, position[, flags]]).
void fnRegexpCount(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    qint64 pos = 1;
    if (!position(ctx, argc, argv, 2, 1, &pos)) return;
    const auto re = regex(ctx, argv[1], argc > 3 ? argv[3] : nullptr);
    if (!re) return;
    qint64 n = 0;
    for (auto it = re->globalMatch(text(argv[0]), pos - 1); it.hasNext(); it.next()) ++n;
    sqlite3_result_int64(ctx, n);
}

} // namespace

void registerStringFunctions(sqlite3* db, const std::function<void(int, const char*)>& check)
{
    struct Fn { const char* name; int args; void (*fn)(sqlite3_context*, int, sqlite3_value**); };
    static const Fn functions[] = {
        {"INITCAP", 1, fnInitcap}, {"CONCAT", 2, fnConcat}, {"TRANSLATE", 3, fnTranslate},
        {"LTRIM", 1, fnLtrim}, {"LTRIM", 2, fnLtrim}, {"RTRIM", 1, fnRtrim}, {"RTRIM", 2, fnRtrim},
        {"ORA_TRIM", 2, fnOraTrim}, {"ORA_TRIM", 3, fnOraTrim}, {"ASCII", 1, fnAscii}, {"CHR", 1, fnChr},
        {"MOD", 2, fnMod}, {"REMAINDER", 2, fnRemainder}, {"ORA_EXTRACT", 2, fnExtract},
        {"TO_NUMBER", 2, fnToNumberMask}, {"REGEXP_LIKE", 2, fnRegexpLike}, {"REGEXP_LIKE", 3, fnRegexpLike},
    };
    const auto add = [&](const char* name, int args, void (*fn)(sqlite3_context*, int, sqlite3_value**)) {
        check(sqlite3_create_function_v2(db, name, args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fn, nullptr, nullptr, nullptr), name);
    };
    for (const Fn& f : functions) add(f.name, f.args, f.fn);
    for (int args = 2; args <= 6; ++args) {
        add("REGEXP_SUBSTR", args, fnRegexpSubstr);
        add("REGEXP_REPLACE", args, fnRegexpReplace);
        if (args <= 4) add("REGEXP_COUNT", args, fnRegexpCount);
    }
}

} // namespace embedded::engine
