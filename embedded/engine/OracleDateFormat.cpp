#include "OracleDateFormat.h"

#include <QStringList>

#include <vector>

namespace embedded::engine {

namespace {

enum class El {
    Literal, Punct, Fm, Fx, Yyyy, Syyyy, Yyy, Yy, Y, Rrrr, Rr, Mm, Mon, Month, Dd, Ddd, D, Dy, Day,
    Hh, Hh12, Hh24, Mi, Ss, Sssss, Am, Pm, AmDots, PmDots, Q, Ww, Iw, W, J,
};

struct Element {
    El kind;
    QString text;   // Literal/Punct: what to write; others: the element as written (its case)
};

// Longest first, so that "HH24" wins over "HH" and "MONTH" over "MON".
const struct { const char* name; El kind; } kElements[] = {
    {"SYYYY", El::Syyyy}, {"SSSSS", El::Sssss}, {"MONTH", El::Month}, {"YYYY", El::Yyyy}, {"RRRR", El::Rrrr},
    {"HH24", El::Hh24}, {"HH12", El::Hh12}, {"A.M.", El::AmDots}, {"P.M.", El::PmDots}, {"YYY", El::Yyy},
    {"MON", El::Mon}, {"DDD", El::Ddd}, {"DAY", El::Day}, {"YY", El::Yy}, {"RR", El::Rr}, {"MM", El::Mm},
    {"DD", El::Dd}, {"DY", El::Dy}, {"HH", El::Hh}, {"MI", El::Mi}, {"SS", El::Ss}, {"AM", El::Am}, {"PM", El::Pm},
    {"FM", El::Fm}, {"FX", El::Fx}, {"WW", El::Ww}, {"IW", El::Iw}, {"Y", El::Y}, {"D", El::D}, {"Q", El::Q},
    {"W", El::W}, {"J", El::J},
};

const QString kFormatNotRecognized = QStringLiteral("ORA-01821: date format not recognized");

// The format's elements; false for a letter that starts none (ORA-01821).
bool elements(const QString& format, std::vector<Element>* out)
{
    int i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'"') {
            const int end = int(format.indexOf(u'"', i + 1));
            if (end < 0) return false;
            out->push_back({El::Literal, format.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        bool matched = false;
        for (const auto& e : kElements) {
            const QLatin1String name(e.name);
            if (!QStringView(format).mid(i).startsWith(name, Qt::CaseInsensitive)) continue;
            out->push_back({e.kind, format.mid(i, name.size())});
            i += int(name.size());
            matched = true;
            break;
        }
        if (matched) continue;
        if (c.isLetterOrNumber()) return false;
        out->push_back({El::Punct, QString(c)});
        ++i;
    }
    return true;
}

const QStringList& monthNames()
{
    static const QStringList names{"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO",
                                   "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
    return names;
}

const QStringList& monthAbbreviations()
{
    static const QStringList names{"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    return names;
}

// Sunday first, as Qt's dayOfWeek() % 7 counts.
const QStringList& dayNames()
{
    static const QStringList names{"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA",
                                   "SEXTA-FEIRA", "SÁBADO"};
    return names;
}

const QStringList& dayAbbreviations()
{
    static const QStringList names{"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};
    return names;
}

// A name in the element's case: "MONTH" capitals, "Month" a capital first, "month" small letters.
QString inCaseOf(const QString& element, const QString& name)
{
    if (element.size() > 1 && element[0].isUpper() && element[1].isLower())
        return name.left(1) + name.mid(1).toLower();
    if (element[0].isLower()) return name.toLower();
    return name;
}

int longest(const QStringList& names)
{
    int n = 0;
    for (const QString& s : names) n = std::max(n, int(s.size()));
    return n;
}

// Oracle reads a mask whole before the text: an element given twice, or two
// elements for one field, is refused even where the text ends before them.
const char* inputMaskError(const std::vector<Element>& els)
{
    QList<El> seen;
    int years = 0, hours = 0, months = 0, weekdays = 0, meridians = 0, meridianDots = 0;
    bool twentyFour = false;
    for (const Element& e : els) {
        El key = e.kind;
        switch (key) {
        case El::Literal: case El::Punct: case El::Fm: case El::Fx: continue;
        case El::Hh: key = El::Hh12; break;
        case El::Pm: key = El::Am; break;
        case El::PmDots: key = El::AmDots; break;
        default: break;
        }
        if (seen.contains(key)) return "ORA-01810: format code appears twice";
        seen.append(key);
        switch (key) {
        case El::Yyyy: case El::Syyyy: case El::Yyy: case El::Yy: case El::Y: case El::Rrrr: case El::Rr: ++years; break;
        case El::Hh12: ++hours; break;
        case El::Hh24: ++hours; twentyFour = true; break;
        case El::Mm: case El::Mon: case El::Month: ++months; break;
        case El::D: case El::Dy: case El::Day: ++weekdays; break;
        case El::Am: ++meridians; break;
        case El::AmDots: ++meridianDots; break;
        default: break;
        }
    }
    if (years > 1) return "ORA-01812: year may only be specified once";
    if (hours > 1) return "ORA-01813: hour may only be specified once";
    if (meridians && meridianDots) return "ORA-01814: AM/PM conflicts with use of A.M./P.M.";
    if (months > 1) return "ORA-01816: month may only be specified once";
    if (weekdays > 1) return "ORA-01817: day of week may only be specified once";
    if (twentyFour && (meridians || meridianDots)) return "ORA-01818: 'HH24' precludes use of meridian indicator";
    return nullptr;
}

bool nextTakesDigits(const std::vector<Element>& els, const Element* e)
{
    for (auto it = els.begin() + (e - els.data()) + 1; it != els.end(); ++it) {
        switch (it->kind) {
        case El::Fm: case El::Fx: continue;
        case El::Literal: case El::Punct: case El::Mon: case El::Month: case El::Dy: case El::Day:
        case El::Am: case El::Pm: case El::AmDots: case El::PmDots:
            return false;
        default: return true;
        }
    }
    return false;
}

} // namespace

QString oracleDateText(const QDateTime& dt, const QString& format, QString* error)
{
    std::vector<Element> els;
    if (!elements(format, &els)) {
        if (error) *error = kFormatNotRecognized;
        return {};
    }
    const QDate d = dt.date();
    const QTime t = dt.time();
    bool fm = false;
    QString out;
    const auto num = [&](qint64 n, int width) {
        const QString s = QString::number(n);
        return fm ? s : s.rightJustified(width, u'0');
    };
    const auto name = [&](const Element& e, const QString& n, int width) {
        const QString s = inCaseOf(e.text, n);
        return fm ? s : s.leftJustified(width, u' ');
    };
    for (const Element& e : els) {
        switch (e.kind) {
        case El::Literal: case El::Punct: out += e.text; break;
        case El::Fm: fm = !fm; break;
        case El::Fx: break;
        case El::Yyyy: case El::Rrrr: case El::Syyyy: out += num(d.year(), 4); break;
        case El::Yyy: out += num(d.year() % 1000, 3); break;
        case El::Yy: case El::Rr: out += num(d.year() % 100, 2); break;
        case El::Y: out += QString::number(d.year() % 10); break;
        case El::Mm: out += num(d.month(), 2); break;
        case El::Mon: out += inCaseOf(e.text, monthAbbreviations()[d.month() - 1]); break;
        case El::Month: out += name(e, monthNames()[d.month() - 1], longest(monthNames())); break;
        case El::Dd: out += num(d.day(), 2); break;
        case El::Ddd: out += num(d.dayOfYear(), 3); break;
        case El::D: out += QString::number(d.dayOfWeek() % 7 + 1); break;
        case El::Dy: out += inCaseOf(e.text, dayAbbreviations()[d.dayOfWeek() % 7]); break;
        case El::Day: out += name(e, dayNames()[d.dayOfWeek() % 7], longest(dayNames())); break;
        case El::Hh: case El::Hh12: out += num(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2); break;
        case El::Hh24: out += num(t.hour(), 2); break;
        case El::Mi: out += num(t.minute(), 2); break;
        case El::Ss: out += num(t.second(), 2); break;
        case El::Sssss: out += num(t.msecsSinceStartOfDay() / 1000, 5); break;
        case El::Am: case El::Pm: out += inCaseOf(e.text, t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM")); break;
        case El::AmDots: case El::PmDots:
            out += inCaseOf(e.text, t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."));
            break;
        case El::Q: out += QString::number((d.month() - 1) / 3 + 1); break;
        case El::Ww: out += num((d.dayOfYear() - 1) / 7 + 1, 2); break;
        case El::W: out += QString::number((d.day() - 1) / 7 + 1); break;
        case El::Iw: out += num(d.weekNumber(), 2); break;
        case El::J: out += num(d.toJulianDay(), 7); break;
        }
    }
    return out;
}

ParsedDate oracleParseDate(const QString& text, const QString& format, const QDate& now)
{
    const auto failed = [](const char* message) { return ParsedDate{{}, QString::fromLatin1(message)}; };
    std::vector<Element> els;
    if (!elements(format, &els)) return {{}, kFormatNotRecognized};
    if (const char* error = inputMaskError(els)) return failed(error);
    // Oracle's defaults: the current year and month, the first day, midnight.
    int year = now.year(), month = now.month(), day = 1, hour = 0, minute = 0, second = 0;
    int dayOfYear = -1, secondsOfDay = -1;
    qint64 julian = -1;
    bool twelve = false, pm = false, fx = false, fm = false;
    int p = 0;
    const auto skipBlanks = [&] { while (p < text.size() && text[p].isSpace()) ++p; };
    for (const Element& e : els) {
        if (e.kind == El::Fm) { fm = !fm; continue; }
        if (e.kind == El::Fx) { fx = true; continue; }
        if (!fx) skipBlanks();
        if (p >= text.size()) break;   // the rest keeps its defaults
        switch (e.kind) {
        case El::Literal: {
            if (!QStringView(text).mid(p).startsWith(e.text, Qt::CaseInsensitive))
                return failed("ORA-01861: literal does not match format string");
            p += int(e.text.size());
            continue;
        }
        case El::Punct:
            // Any punctuation stands for the format's; a missing one is forgiven, a letter is not.
            if (e.text[0].isSpace()) continue;   // blanks are skipped already
            if (fx && text[p] != e.text[0]) return failed("ORA-01861: literal does not match format string");
            if (text[p].isLetter()) return failed("ORA-01861: literal does not match format string");
            if (!text[p].isDigit()) ++p;
            continue;
        case El::Mm:
            if (fx || !text[p].isLetter()) break;   // MM reads a month's name as MON does, unless FX
            [[fallthrough]];
        case El::Mon: case El::Month: {
            int found = -1, length = 0;
            for (const QStringList* names : {&monthNames(), &monthAbbreviations()})
                for (int m = 0; m < 12 && found < 0; ++m)
                    if (QStringView(text).mid(p).startsWith((*names)[m], Qt::CaseInsensitive)) { found = m; length = int((*names)[m].size()); }
            if (found < 0) return failed("ORA-01843: not a valid month");
            month = found + 1;
            p += length;
            continue;
        }
        case El::Dy: case El::Day: {
            int length = 0;
            for (const QStringList* names : {&dayNames(), &dayAbbreviations()})
                for (const QString& n : *names)
                    if (!length && QStringView(text).mid(p).startsWith(n, Qt::CaseInsensitive)) length = int(n.size());
            if (!length) return failed("ORA-01846: not a valid day of the week");
            p += length;
            continue;
        }
        case El::Am: case El::Pm: case El::AmDots: case El::PmDots: {
            const bool dots = e.kind == El::AmDots || e.kind == El::PmDots;
            const QString am = dots ? QStringLiteral("A.M.") : QStringLiteral("AM");
            const QString pmText = dots ? QStringLiteral("P.M.") : QStringLiteral("PM");
            if (QStringView(text).mid(p).startsWith(pmText, Qt::CaseInsensitive)) pm = true;
            else if (!QStringView(text).mid(p).startsWith(am, Qt::CaseInsensitive))
                return failed("ORA-01855: AM/A.M. or PM/P.M. required");
            p += int(am.size());
            continue;
        }
        case El::Q: case El::Ww: case El::Iw: case El::W:
            return failed("ORA-01820: format code cannot appear in date input format");
        default: break;
        }
        // A number: at most the element's width in digits, a sign for SYYYY.
        int width = 2;
        switch (e.kind) {
        case El::Yyyy: case El::Syyyy: case El::Rrrr: width = 4; break;
        // YY and RR read as YYYY and RRRR where two digits would leave digits
        // no number of the mask takes next ("05/03/2026" with "DD/MM/RR").
        case El::Yy: case El::Rr: width = nextTakesDigits(els, &e) ? 2 : 4; break;
        case El::Yyy: case El::Ddd: width = 3; break;
        case El::Y: case El::D: width = 1; break;
        case El::Sssss: width = 5; break;
        case El::J: width = 7; break;
        default: break;
        }
        bool negative = false;
        if (e.kind == El::Syyyy && (text[p] == u'-' || text[p] == u'+')) { negative = text[p] == u'-'; ++p; }
        qint64 n = 0;
        int digits = 0;
        while (p < text.size() && digits < width && text[p].isDigit()) { n = n * 10 + text[p].digitValue(); ++p; ++digits; }
        if (digits == 0) return failed("ORA-01858: a non-numeric character was found where a numeric was expected");
        // FX: every number as wide as its element, unless FM lets leading zeros go.
        if (fx && !fm && digits < width && e.kind != El::Yy && e.kind != El::Rr)
            return failed("ORA-01862: the numeric value does not match the length of the format item");
        switch (e.kind) {
        case El::Yyyy: case El::Syyyy: year = int(negative ? -n : n); break;
        case El::Rrrr: case El::Rr:
            if (digits <= 2) {
                // RR: a year of the current half-century's side; 00-49 and 50-99 swap centuries.
                const int century = now.year() / 100 * 100, current = now.year() % 100;
                year = century + int(n);
                if (current < 50 && n >= 50) year -= 100;
                else if (current >= 50 && n < 50) year += 100;
            } else {
                year = int(n);
            }
            break;
        case El::Yyy: year = now.year() / 1000 * 1000 + int(n); break;
        case El::Yy: year = digits <= 2 ? now.year() / 100 * 100 + int(n) : int(n); break;
        case El::Y: year = now.year() / 10 * 10 + int(n); break;
        case El::Mm: month = int(n); break;
        case El::Dd: day = int(n); break;
        case El::Ddd: dayOfYear = int(n); break;
        case El::D:
            if (n < 1 || n > 7) return failed("ORA-01846: not a valid day of the week");
            break;
        case El::Hh: case El::Hh12: hour = int(n); twelve = true; break;
        case El::Hh24: hour = int(n); break;
        case El::Mi: minute = int(n); break;
        case El::Ss: second = int(n); break;
        case El::Sssss: secondsOfDay = int(n); break;
        case El::J: julian = n; break;
        default: break;
        }
    }
    if (!fx) skipBlanks();
    if (p < text.size()) return failed("ORA-01830: date format picture ends before converting entire input string");
    if (year == 0 || year < -4712 || year > 9999) return failed("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    if (month < 1 || month > 12) return failed("ORA-01843: not a valid month");
    if (day < 1 || day > 31) return failed("ORA-01847: day of month must be between 1 and last day of month");
    if (twelve ? hour < 1 || hour > 12 : hour > 23) {
        return twelve ? failed("ORA-01849: hour must be between 1 and 12") : failed("ORA-01850: hour must be between 0 and 23");
    }
    if (minute > 59) return failed("ORA-01851: minutes must be between 0 and 59");
    if (second > 59) return failed("ORA-01852: seconds must be between 0 and 59");
    if (twelve) hour = hour % 12 + (pm ? 12 : 0);
    QDate date;
    if (julian >= 0) {
        if (julian < 1 || julian > 5373484) return failed("ORA-01854: julian date must be between 1 and 5373484");
        date = QDate::fromJulianDay(julian);
    } else if (dayOfYear >= 0) {
        const int days = QDate::isLeapYear(year) ? 366 : 365;
        if (dayOfYear < 1 || dayOfYear > days) return failed("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
    } else {
        date = QDate(year, month, day);
        if (!date.isValid()) return failed("ORA-01839: date not valid for month specified");
    }
    QTime time(hour, minute, second);
    if (secondsOfDay >= 0) {
        if (secondsOfDay > 86399) return failed("ORA-01853: seconds in day must be between 0 and 86399");
        time = QTime::fromMSecsSinceStartOfDay(secondsOfDay * 1000);
    }
    // Dates before year 1 are Oracle's but not the engine's (a Julian day too).
    if (year < 1 || date.year() < 1) return failed("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    return {QDateTime(date, time), {}};
}

} // namespace embedded::engine
