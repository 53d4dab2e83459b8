#include "OracleFunctions.h"

#include "OracleAggregates.h"
#include "OracleArithmetic.h"
#include "OracleDateFormat.h"
#include "OracleStrings.h"
#include "OracleWrites.h"
#include "OracleValues.h"

#include "ServerContract.h"

#include "platform/data/DatabaseError.h"
#include "platform/data/TypeMap.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace embedded::engine {

struct FunctionContext {
    const ServerSession* session = nullptr;
    qint64 statementStart = 0;   // ms since the epoch; 0: no statement running through the backend
};

namespace {

using data::DatabaseError;
using data::dateTimeFromText;
using namespace value;
using data::dateTimeToText;

void destroyContext(void* p) { delete static_cast<FunctionContext*>(p); }

void resultError(sqlite3_context* ctx, const char* message) { sqlite3_result_error(ctx, message, -1); }

const ServerSession* session(sqlite3_context* ctx)
{
    const auto* fc = static_cast<const FunctionContext*>(sqlite3_user_data(ctx));
    return fc ? fc->session : nullptr;
}

// Joined as UTF-8 bytes: it runs for every row of most statements, and texts
// need no conversion; only numbers are written as Oracle writes them.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: out += QByteArray::number(sqlite3_value_int64(argv[i])); break;
        case SQLITE_FLOAT: out += oracleNumberText(sqlite3_value_double(argv[i])).toUtf8(); break;
        default: out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
        }
    }
    if (out.isEmpty()) sqlite3_result_null(ctx);
    else sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    const auto* fc = static_cast<const FunctionContext*>(sqlite3_user_data(ctx));
    const double offset = fc && fc->session ? fc->session->clockOffsetDays : 0.0;
    const QDateTime base = fc && fc->statementStart ? QDateTime::fromMSecsSinceEpoch(fc->statementStart)
                                                    : QDateTime::currentDateTime();
    const QDateTime now = base.addMSecs(qint64(std::llround(offset * 86400000.0)));
    resultText(ctx, dateTimeToText(now));
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    const auto* ss = session(ctx);
    resultText(ctx, ss ? ss->user : QString());
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) { sqlite3_result_null(ctx); return; }
    // A text from its start that the length cannot cut is the text itself: no
    // more characters than bytes. A report cuts every row's long texts so.
    if (argc > 2 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const double pos = std::trunc(sqlite3_value_double(argv[1]));
        const int bytes = sqlite3_value_bytes(argv[0]);
        if ((pos == 0.0 || pos == 1.0) && bytes > 0 && std::trunc(sqlite3_value_double(argv[2])) >= double(bytes)) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
    }
    const QString s = text(argv[0]);
    qint64 pos = qint64(std::trunc(sqlite3_value_double(argv[1])));
    if (pos == 0) pos = 1;
    qint64 start = pos > 0 ? pos - 1 : s.size() + pos;
    if (start < 0 || start >= s.size()) { sqlite3_result_null(ctx); return; }
    qint64 len = s.size() - start;
    if (argc > 2) {
        const double l = std::trunc(sqlite3_value_double(argv[2]));
        if (l < 1) { sqlite3_result_null(ctx); return; }
        len = std::min<qint64>(len, qint64(l));
    }
    resultText(ctx, s.mid(start, len));
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    resultText(ctx, text(argv[0]).toUpper());
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    resultText(ctx, text(argv[0]).toLower());
}

void fnTrim(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    QString s = text(argv[0]);
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    resultText(ctx, s.mid(b, e - b));
}

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

void fnNvl2(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

// DECODE compares NULL with NULL as equal, unlike "=".
bool decodeEquals(sqlite3_value* a, sqlite3_value* b)
{
    if (isNull(a) || isNull(b)) return isNull(a) && isNull(b);
    if (isNumeric(a) && isNumeric(b)) return sqlite3_value_double(a) == sqlite3_value_double(b);
    if (isNumeric(a) || isNumeric(b)) {
        bool ok = false;
        const double x = (isNumeric(a) ? text(b) : text(a)).toDouble(&ok);
        return ok && x == sqlite3_value_double(isNumeric(a) ? a : b);
    }
    return text(a) == text(b);
}

void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 3) { resultError(ctx, "ORA-00938: not enough arguments for function"); return; }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeEquals(argv[0], argv[i])) { sqlite3_result_value(ctx, argv[i + 1]); return; }
    }
    if (i < argc) sqlite3_result_value(ctx, argv[i]);
    else sqlite3_result_null(ctx);
}

// A number mask of TO_CHAR: [FM][S][$] digits 9 and 0 with G or "," between
// them, then D or "." and the decimals, then S or MI; the session's decimal
// and group characters are "." and ",". Empty when the mask is none of these.
struct NumberMask {
    bool fm = false, leadingSign = false, trailingSign = false, trailingMinus = false, dollar = false;
    QString whole;      // 9, 0 and G before the point
    QString decimals;   // 9 and 0 after it
    bool point = false;
    bool valid = false;
};

NumberMask numberMask(QString fmt)
{
    NumberMask m;
    fmt = fmt.toUpper().replace(u'D', u'.').replace(u'G', u',');
    if (fmt.startsWith(QLatin1String("FM"))) { m.fm = true; fmt = fmt.mid(2); }
    if (fmt.startsWith(u'S')) { m.leadingSign = true; fmt = fmt.mid(1); }
    else if (fmt.endsWith(QLatin1String("MI"))) { m.trailingMinus = true; fmt.chop(2); }
    else if (fmt.endsWith(u'S')) { m.trailingSign = true; fmt.chop(1); }
    if (fmt.startsWith(u'$')) { m.dollar = true; fmt = fmt.mid(1); }
    const qsizetype dot = fmt.indexOf(u'.');
    m.point = dot >= 0;
    m.whole = m.point ? fmt.left(dot) : fmt;
    m.decimals = m.point ? fmt.mid(dot + 1) : QString();
    bool digit = false;
    for (QChar c : m.whole) {
        if (c != u'9' && c != u'0' && (c != u',' || !digit)) return m;   // a group needs a digit before it
        digit = digit || c != u',';
    }
    for (QChar c : m.decimals)
        if (c != u'9' && c != u'0') return m;
    m.valid = !m.whole.endsWith(u',') && (digit || !m.decimals.isEmpty());
    return m;
}

// Why a number mask is refused: Oracle's elements the engine does not write
// (EEEE, L, V, PR, RN, X, B, C, U and the like) are said so; anything else is
// no mask for Oracle either.
const char* refusedNumberMask(const QString& fmt)
{
    static const QRegularExpression oracleElements(QStringLiteral("EEEE|PR|RN|TM|[LVXBCU]"), QRegularExpression::CaseInsensitiveOption);
    return fmt.contains(oracleElements) ? "This number mask element is not supported by the embedded server; format the number with 9, 0, D, G, S, MI and FM"
                                        : "ORA-01481: invalid number format model";
}

// Oracle's TO_CHAR(number, mask); a null string for a mask it does not write (see refusedNumberMask).
QString numberWithFormat(double v, const QString& fmt)
{
    const NumberMask m = numberMask(fmt);
    if (!m.valid) return {};
    const int places = int(m.decimals.size());
    const QString digits = QString::number(std::fabs(v), 'f', places);
    QString whole = digits.section(u'.', 0, 0);
    QString frac = places ? digits.section(u'.', 1, 1) : QString();
    // Zero before the point shows only where the mask asks for it (a 0) or has no decimals.
    const qsizetype firstZero = m.whole.indexOf(u'0');
    const int zeroFilled = firstZero < 0 ? 0 : int(m.whole.mid(firstZero).remove(u',').size());
    if (whole == u"0" && places > 0 && zeroFilled == 0) whole.clear();
    while (whole.size() < zeroFilled) whole.prepend(u'0');
    // FM drops the decimals' trailing zeros where the mask has 9s.
    if (m.fm)
        while (!frac.isEmpty() && frac.back() == u'0' && m.decimals[frac.size() - 1] == u'9') frac.chop(1);
    const bool negative = v < 0;
    // One place for the sign besides the mask's own characters.
    const int width = int(m.whole.size() + m.decimals.size() + (m.point ? 1 : 0) + (m.dollar ? 1 : 0)) + 1;
    const int wholeDigits = int(QString(m.whole).remove(u',').size());
    if (whole.size() > wholeDigits) return QString(width, u'#');
    // Digits from the right along the mask; a group separator only between digits.
    QString grouped;
    qsizetype next = whole.size() - 1;
    for (qsizetype k = m.whole.size() - 1; k >= 0 && next >= 0; --k) {
        if (m.whole[k] == u',') grouped.prepend(u',');
        else grouped.prepend(whole[next--]);
    }
    QString out = (m.dollar ? QStringLiteral("$") : QString()) + grouped + (m.point ? u'.' + frac : QString());
    if (m.leadingSign) out.prepend(negative ? u'-' : u'+');
    else if (m.trailingSign) out.append(negative ? u'-' : u'+');
    else if (m.trailingMinus) out.append(negative ? QStringLiteral("-") : m.fm ? QString() : QStringLiteral(" "));
    else if (negative) out.prepend(u'-');
    if (!m.fm) out = out.rightJustified(width, u' ');
    return out;
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    const QString fmt = argc > 1 ? text(argv[1]) : QString();
    if (isNumeric(argv[0])) {
        const double v = sqlite3_value_double(argv[0]);
        if (fmt.isEmpty()) { resultText(ctx, text(argv[0])); return; }
        const QString out = numberWithFormat(v, fmt);
        if (out.isNull()) { resultError(ctx, refusedNumberMask(fmt)); return; }
        resultText(ctx, out);
        return;
    }
    const QString s = text(argv[0]);
    const QDateTime dt = dateTimeFromText(s);
    if (dt.isValid()) {
        QString error;
        const QString out = oracleDateText(dt, fmt.isEmpty() ? kSessionDateFormat : fmt, &error);
        if (!error.isEmpty()) { resultError(ctx, error.toUtf8().constData()); return; }
        resultText(ctx, out);
        return;
    }
    if (!fmt.isEmpty()) {
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok) { resultError(ctx, "ORA-01722: invalid number"); return; }
        const QString out = numberWithFormat(v, fmt);
        if (out.isNull()) { resultError(ctx, refusedNumberMask(fmt)); return; }
        resultText(ctx, out);
        return;
    }
    resultText(ctx, s);
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    const QString s = text(argv[0]);
    if (dateTimeFromText(s).isValid() && argc == 1) { resultText(ctx, s); return; }
    if (argc > 1 && isNull(argv[1])) { sqlite3_result_null(ctx); return; }
    const ParsedDate d = oracleParseDate(s, argc > 1 ? text(argv[1]) : kSessionDateFormat);
    if (!d.error.isEmpty()) { resultError(ctx, d.error.toUtf8().constData()); return; }
    resultDate(ctx, d.value);
}

// A date text compared with a column: converted only when the column holds a
// date, as Oracle converts it only for a DATE column (and fails as Oracle
// does when the text is no date: '31/02/2024').
void fnImplicitDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (!isNull(argv[0]) && !isNumeric(argv[0]) && !isNull(argv[1]) && dateTimeFromText(text(argv[0])).isValid()) {
        const ParsedDate d = oracleParseDate(text(argv[1]), kSessionDateFormat);
        if (!d.error.isEmpty()) { resultError(ctx, d.error.toUtf8().constData()); return; }
        resultText(ctx, dateTimeToText(d.value));
        return;
    }
    sqlite3_result_value(ctx, argv[1]);
}

void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    if (isNumeric(argv[0])) { sqlite3_result_value(ctx, argv[0]); return; }
    const auto n = number(argv[0]);
    if (!n) { resultError(ctx, kInvalidNumber); return; }
    resultNumber(ctx, *n);
}

// REPLACE without a replacement (or with '', which is NULL) removes the searched text.
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    QString s = text(argv[0]);
    if (!isNull(argv[1])) s.replace(text(argv[1]), argc > 2 ? text(argv[2]) : QString());
    resultText(ctx, s);
}

// INSTR(s, sub[, position[, occurrence]]): a negative position searches back from the end.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) { sqlite3_result_null(ctx); return; }
    const QString s = text(argv[0]);
    const QString sub = text(argv[1]);
    const auto pos = argc > 2 ? number(argv[2]) : std::optional<Number>(Number{true, 1, 0});
    const auto occ = argc > 3 ? number(argv[3]) : std::optional<Number>(Number{true, 1, 0});
    if (!pos || !occ) { resultError(ctx, kInvalidNumber); return; }
    const qint64 p = qint64(std::trunc(pos->real()));
    const qint64 n = qint64(std::trunc(occ->real()));
    if (n < 1) { resultError(ctx, QStringLiteral("ORA-01428: argument '%1' is out of range").arg(n).toUtf8().constData()); return; }
    if (p == 0 || sub.isEmpty()) { sqlite3_result_int64(ctx, 0); return; }
    qsizetype from = p > 0 ? p - 1 : s.size() + p;   // where the first match may start
    qsizetype at = -1;
    for (qint64 k = 0; k < n; ++k) {
        if (from < 0 || from > s.size()) { sqlite3_result_int64(ctx, 0); return; }
        at = p > 0 ? s.indexOf(sub, from) : s.lastIndexOf(sub, from);
        if (at < 0) { sqlite3_result_int64(ctx, 0); return; }
        from = p > 0 ? at + 1 : at - 1;
    }
    sqlite3_result_int64(ctx, at + 1);
}

// LPAD/RPAD cut a longer text to the width, as Oracle does.
void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) { sqlite3_result_null(ctx); return; }
    const auto width = number(argv[1]);
    if (!width) { resultError(ctx, kInvalidNumber); return; }
    const qint64 w = qint64(std::trunc(width->real()));
    if (w < 1) { sqlite3_result_null(ctx); return; }
    const QString s = text(argv[0]);
    if (s.size() >= w) { resultText(ctx, s.left(w)); return; }
    const QString filler = argc > 2 ? text(argv[2]) : QStringLiteral(" ");
    QString fill;
    while (fill.size() < w - s.size()) fill += filler;
    fill.truncate(w - s.size());
    resultText(ctx, left ? fill + s : s + fill);
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, true); }
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, false); }

// GREATEST/LEAST compare in the type of the first argument: the others are
// converted to it; NULL anywhere gives NULL.
void extreme(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest)
{
    if (argc < 1) { resultError(ctx, "ORA-00938: not enough arguments for function"); return; }
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) { sqlite3_result_null(ctx); return; }
    int best = 0;
    if (isNumeric(argv[0])) {
        double bestValue = sqlite3_value_double(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const auto n = number(argv[i]);
            if (!n) { resultError(ctx, kInvalidNumber); return; }
            if (greatest ? n->real() > bestValue : n->real() < bestValue) { best = i; bestValue = n->real(); }
        }
        if (isNumeric(argv[best])) sqlite3_result_value(ctx, argv[best]);
        else resultNumber(ctx, *number(argv[best]));
        return;
    }
    // Text, and dates as their text, which sorts as the dates do.
    QString bestValue = text(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QString v = text(argv[i]);
        if (greatest ? v > bestValue : v < bestValue) { best = i; bestValue = v; }
    }
    resultText(ctx, bestValue);
}

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv) { extreme(ctx, argc, argv, true); }
void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv) { extreme(ctx, argc, argv, false); }

// The LIMIT that stands for "ROWNUM <= n" (or "< n" when `strict`): never
// negative, which SQLite would read as no limit at all.
void fnTopN(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_int64(ctx, 0); return; }
    const auto n = number(argv[0]);
    if (!n) { resultError(ctx, kInvalidNumber); return; }
    const double v = n->real();
    const double limit = sqlite3_value_int64(argv[1]) ? std::ceil(v) - 1 : std::floor(v);
    sqlite3_result_int64(ctx, limit < 0 ? 0 : qint64(std::min(limit, 9.0e18)));
}

void wmConcatStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto** list = static_cast<QStringList**>(sqlite3_aggregate_context(ctx, sizeof(QStringList*)));
    if (!list) { sqlite3_result_error_nomem(ctx); return; }
    if (isNull(argv[0])) return;
    if (!*list) *list = new QStringList;
    (*list)->append(text(argv[0]));
}

void wmConcatFinal(sqlite3_context* ctx)
{
    auto** list = static_cast<QStringList**>(sqlite3_aggregate_context(ctx, 0));
    if (!list || !*list) { sqlite3_result_null(ctx); return; }
    resultText(ctx, (*list)->join(u','));
    delete *list;
    *list = nullptr;
}

struct Scalar { const char* name; int args; void (*fn)(sqlite3_context*, int, sqlite3_value**); bool deterministic; };

} // namespace

QString oracleNumberText(double v)
{
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("~") : QStringLiteral("-~");
    // A whole number as all its digits, as far as a double holds them exactly.
    if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) return QString::number(qint64(v));
    // Otherwise the 15 significant digits a double holds, without an exponent
    // up to Oracle's 40 digits: 1e20 is "100000000000000000000", 1e-10 ".0000000001".
    const QString e = QString::number(std::fabs(v), 'e', 14);
    const int ePos = int(e.indexOf(u'e'));
    QString digits = e.left(ePos);
    digits.remove(1, 1);
    while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);
    const int exponent = e.mid(ePos + 1).toInt();
    QString out;
    if (exponent >= 40 || exponent < -40) {
        out = digits.left(1) + (digits.size() > 1 ? u'.' + digits.mid(1) : QString()) + QStringLiteral("E")
            + (exponent < 0 ? u'-' : u'+') + QString::number(std::abs(exponent)).rightJustified(2, u'0');
    } else if (exponent >= 0) {
        out = digits.size() > exponent + 1 ? digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1)
                                           : digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        out = u'.' + QString(-exponent - 1, u'0') + digits;
    }
    return v < 0 ? u'-' + out : out;
}

void beginStatement(FunctionContext* context) { context->statementStart = QDateTime::currentMSecsSinceEpoch(); }
void endStatement(FunctionContext* context) { context->statementStart = 0; }

FunctionContext* registerOracleFunctions(sqlite3* db, const ServerSession* session)
{
    static const Scalar scalars[] = {
        {"ORA_CONCAT", -1, fnConcat, true},
        {"ORA_USER", 0, fnUser, true},
        {"SUBSTR", 2, fnSubstr, true},
        {"SUBSTR", 3, fnSubstr, true},
        {"UPPER", 1, fnUpper, true},
        {"LOWER", 1, fnLower, true},
        {"TRIM", 1, fnTrim, true},
        {"NVL", 2, fnNvl, true},
        {"NVL2", 3, fnNvl2, true},
        {"DECODE", -1, fnDecode, true},
        {"TO_CHAR", 1, fnToChar, true},
        {"TO_CHAR", 2, fnToChar, true},
        {"TO_DATE", 1, fnToDate, true},
        {"TO_DATE", 2, fnToDate, true},
        {"TO_NUMBER", 1, fnToNumber, true},
        {"ORA_IMPLICIT_DATE", 2, fnImplicitDate, true},
        {"REPLACE", 2, fnReplace, true},
        {"REPLACE", 3, fnReplace, true},
        {"INSTR", 2, fnInstr, true},
        {"INSTR", 3, fnInstr, true},
        {"INSTR", 4, fnInstr, true},
        {"LPAD", 2, fnLpad, true},
        {"LPAD", 3, fnLpad, true},
        {"RPAD", 2, fnRpad, true},
        {"RPAD", 3, fnRpad, true},
        {"GREATEST", -1, fnGreatest, true},
        {"LEAST", -1, fnLeast, true},
        {"ORA_TOPN", 2, fnTopN, true},
    };
    const auto check = [db](int rc, const char* name) {
        if (rc != SQLITE_OK)
            throw DatabaseError(QStringLiteral("Cannot register %1: %2").arg(QLatin1String(name), QString::fromUtf8(sqlite3_errmsg(db))));
    };
    auto* context = new FunctionContext{session, 0};
    // The clock function owns the context: SQLite frees it with the connection.
    check(sqlite3_create_function_v2(db, "ORA_SYSDATE", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, context,
                                     fnSysdate, nullptr, nullptr, destroyContext), "ORA_SYSDATE");
    for (const Scalar& s : scalars) {
        const int flags = SQLITE_UTF8 | (s.deterministic ? SQLITE_DETERMINISTIC : 0);
        check(sqlite3_create_function_v2(db, s.name, s.args, flags, context, s.fn, nullptr, nullptr, nullptr), s.name);
    }
    check(sqlite3_create_function_v2(db, "WM_CONCAT", 1, SQLITE_UTF8, nullptr, nullptr, wmConcatStep, wmConcatFinal, nullptr),
          "WM_CONCAT");
    registerArithmetic(db, context, check);
    registerAggregates(db, check);
    registerWriteChecks(db, check);
    registerStringFunctions(db, check);
    // A double-quoted name is an identifier, never a string: a misspelt column fails as on Oracle.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    char* err = nullptr;
    if (sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        throw DatabaseError(msg);
    }
    return context;
}

} // namespace embedded::engine
