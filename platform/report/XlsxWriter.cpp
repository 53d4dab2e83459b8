#include "XlsxWriter.h"

#include "ReportError.h"
#include "ExportTarget.h"
#include "ZipPart.h"

#include "platform/files/FileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>

namespace report {

namespace {

// Excel's limits.
constexpr int kMaxSheetName = 31;
constexpr qsizetype kMaxCellText = 32767;
constexpr size_t kMaxRows = 1048576;
constexpr double kMaxColumnWidth = 60;

QString cannotWrite(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar a planilha \"%1\": %2").arg(fileName, reason);
}

QString sheetName(QString name)
{
    name.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral("_"));
    return name.left(kMaxSheetName);
}

lxw_datetime toLxw(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime time = t.time();
    return lxw_datetime{d.year(), d.month(), d.day(), time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
}

// The width a column needs for its longest text, in characters.
double columnWidth(const Sheet& sheet, int column)
{
    qsizetype longest = sheet.columns[column].size();
    for (const auto& row : sheet.rows) {
        const QVariant& v = row[size_t(column)];
        if (v.typeId() == QMetaType::QString)
            longest = std::max(longest, v.toString().size());
        else if (v.typeId() == QMetaType::QDate)
            longest = std::max<qsizetype>(longest, 10);
        else if (v.typeId() == QMetaType::QDateTime)
            longest = std::max<qsizetype>(longest, 16);
        else if (v.isValid())
            longest = std::max(longest, QString::number(v.toDouble(), 'g', 15).size());
    }
    return std::min(kMaxColumnWidth, double(longest) + 2);
}

// app.xml with the application named (libxlsxwriter writes its own name).
QByteArray withApplication(QByteArray xml, const QString& application)
{
    const QByteArray open("<Application>"), close("</Application>");
    const qsizetype from = xml.indexOf(open);
    const qsizetype to = xml.indexOf(close, from);
    if (from < 0 || to < 0 || application.isEmpty())
        return xml;
    return xml.replace(from + open.size(), to - from - open.size(), application.toHtmlEscaped().toUtf8());
}

class Workbook {
public:
    Workbook(const QString& path, const WorkbookProperties& p)
        : m_title(p.title.toUtf8()), m_subject(p.subject.toUtf8()), m_author(p.author.toUtf8())
    {
        m_book = workbook_new(QFile::encodeName(path).constData());
        if (!m_book)
            return;
        lxw_doc_properties props{};
        props.title = m_title.data();
        props.subject = m_subject.data();
        props.author = m_author.data();
        workbook_set_properties(m_book, &props);
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        format_set_bottom(m_bold, LXW_BORDER_THIN);
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "dd/mm/yyyy");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "dd/mm/yyyy hh:mm");
        m_headingTitle = workbook_add_format(m_book);
        format_set_bold(m_headingTitle);
        format_set_font_size(m_headingTitle, 12);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    bool isOpen() const { return m_book != nullptr; }

    void add(const Sheet& sheet, const QStringList& heading)
    {
        lxw_worksheet* ws = workbook_add_worksheet(m_book, sheetName(sheet.name).toUtf8().constData());
        if (!ws)
            throw ReportError(QStringLiteral("a planilha \"%1\" não pôde ser criada").arg(sheet.name));
        // What the sheet covers, above its table and a blank row.
        lxw_row_t r = 0;
        for (const QString& line : heading) {
            worksheet_write_string(ws, r, 0, line.left(kMaxCellText).toUtf8().constData(), r == 0 ? m_headingTitle : nullptr);
            ++r;
        }
        if (r > 0)
            ++r;
        const lxw_row_t headerRow = r;
        if (headerRow + sheet.rows.size() >= kMaxRows)
            throw ReportError(QStringLiteral("a planilha \"%1\" tem linhas demais (%2)").arg(sheet.name).arg(sheet.rows.size()));
        const int columns = int(sheet.columns.size());
        for (int c = 0; c < columns; ++c) {
            worksheet_write_string(ws, headerRow, lxw_col_t(c), sheet.columns[c].toUtf8().constData(), m_bold);
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), columnWidth(sheet, c), nullptr);
        }
        r = headerRow + 1;
        for (size_t i = 0; i < sheet.rows.size(); ++i) {
            const auto& row = sheet.rows[i];
            const SheetRowStyle style = i < sheet.styles.size() ? sheet.styles[i] : SheetRowStyle{};
            for (int c = 0; c < columns; ++c) {
                const QVariant v = size_t(c) < row.size() ? row[size_t(c)] : QVariant();
                // A marked row is marked across, its empty cells too.
                if (!v.isValid() && !style.isPlain())
                    worksheet_write_blank(ws, r, lxw_col_t(c), format(Kind::Plain, style));
                else
                    write(ws, r, lxw_col_t(c), v, style);
            }
            ++r;
        }
        worksheet_freeze_panes(ws, headerRow + 1, 0);
        if (columns > 0)
            worksheet_autofilter(ws, headerRow, 0, lxw_row_t(headerRow + sheet.rows.size()), lxw_col_t(columns - 1));
    }

    // Closes the workbook, which writes the file.
    void close()
    {
        lxw_workbook* book = std::exchange(m_book, nullptr);
        const lxw_error error = workbook_close(book);
        if (error != LXW_NO_ERROR)
            throw ReportError(QString::fromUtf8(lxw_strerror(error)));
    }

private:
    enum class Kind { Plain, Date, DateTime };

    // One format per kind of cell and row style, made on first use.
    lxw_format* format(Kind kind, const SheetRowStyle& style)
    {
        if (style.isPlain())
            return kind == Kind::Date ? m_date : kind == Kind::DateTime ? m_dateTime : nullptr;
        const QString key = QStringLiteral("%1|%2|%3|%4").arg(int(kind)).arg(style.bold)
                                .arg(style.fill.isValid() ? style.fill.rgb() : 0).arg(style.text.isValid() ? style.text.rgb() : 0);
        if (lxw_format* known = m_styled.value(key))
            return known;
        lxw_format* f = workbook_add_format(m_book);
        if (kind == Kind::Date)
            format_set_num_format(f, "dd/mm/yyyy");
        else if (kind == Kind::DateTime)
            format_set_num_format(f, "dd/mm/yyyy hh:mm");
        if (style.bold)
            format_set_bold(f);
        if (style.fill.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(style.fill.rgb() & 0xFFFFFF));
        }
        if (style.text.isValid())
            format_set_font_color(f, lxw_color_t(style.text.rgb() & 0xFFFFFF));
        m_styled.insert(key, f);
        return f;
    }

    void write(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const QVariant& v, const SheetRowStyle& style)
    {
        switch (v.typeId()) {
        case QMetaType::Double:
            worksheet_write_number(ws, r, c, v.toDouble(), format(Kind::Plain, style));
            break;
        case QMetaType::QDate: {
            lxw_datetime d = toLxw(QDateTime(v.toDate(), QTime(0, 0)));
            worksheet_write_datetime(ws, r, c, &d, format(Kind::Date, style));
            break;
        }
        case QMetaType::QDateTime: {
            lxw_datetime d = toLxw(v.toDateTime());
            worksheet_write_datetime(ws, r, c, &d, format(Kind::DateTime, style));
            break;
        }
        default:
            if (v.isValid())
                worksheet_write_string(ws, r, c, v.toString().left(kMaxCellText).toUtf8().constData(), format(Kind::Plain, style));
        }
    }

    lxw_workbook* m_book = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
    lxw_format* m_headingTitle = nullptr;
    QHash<QString, lxw_format*> m_styled;
    QByteArray m_title, m_subject, m_author;
};

} // namespace

void writeXlsx(const Document& document, const QString& fileName, const WorkbookProperties& properties)
{
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("Nenhum nome de arquivo de planilha foi informado."));
    if (document.sheets().empty())
        throw ReportError(cannotWrite(fileName, QStringLiteral("o relatório não tem dados para planilha")));
    const QFileInfo target(fileName);
    if (!target.absoluteDir().exists())
        throw ReportError(cannotWrite(fileName, QStringLiteral("a pasta \"%1\" não existe").arg(target.absolutePath())));
    if (const QString problem = exportTargetProblem(fileName); !problem.isEmpty())
        throw ReportError(cannotWrite(fileName, problem));
    // The workbook is written to a file without a name, then copied with the
    // application named into the save file, which replaces the target (or the
    // file its link leads to, keeping its mode) once complete. Nothing of a
    // failed or killed export stays behind.
    QSaveFile file(fileName);
    try {
        files::AnonymousFile scratch;
        if (!scratch.isOpen())
            throw ReportError(scratch.errorString());
        {
            Workbook book(scratch.path(), properties);
            if (!book.isOpen())
                throw ReportError(QStringLiteral("o gerador de planilhas não iniciou"));
            for (const Sheet& sheet : document.sheets())
                book.add(sheet, properties.headings.value(sheet.name));
            book.close();
        }
        // Unbuffered: a write the disk refuses fails at once, with the system's reason.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw ReportError(file.errorString());
        copyZipEditingPart(scratch.path(), file, QStringLiteral("docProps/app.xml"),
                           [&](const QByteArray& xml) { return withApplication(xml, properties.application); });
    } catch (const ReportError& e) {
        file.cancelWriting();
        throw ReportError(cannotWrite(fileName, e.message()));
    }
    if (const QString failure = commitWhole(file); !failure.isEmpty())
        throw ReportError(cannotWrite(fileName, failure));
}

} // namespace report
