#include "XlsxWriter.h"

#include "ReportError.h"
#include "ExportTarget.h"
#include "ZipPart.h"

#include "platform/files/FileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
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
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    bool isOpen() const { return m_book != nullptr; }

    void add(const Sheet& sheet)
    {
        lxw_worksheet* ws = workbook_add_worksheet(m_book, sheetName(sheet.name).toUtf8().constData());
        if (!ws)
            throw ReportError(QStringLiteral("a planilha \"%1\" não pôde ser criada").arg(sheet.name));
        if (sheet.rows.size() >= kMaxRows)
            throw ReportError(QStringLiteral("a planilha \"%1\" tem linhas demais (%2)").arg(sheet.name).arg(sheet.rows.size()));
        const int columns = int(sheet.columns.size());
        for (int c = 0; c < columns; ++c) {
            worksheet_write_string(ws, 0, lxw_col_t(c), sheet.columns[c].toUtf8().constData(), m_bold);
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), columnWidth(sheet, c), nullptr);
        }
        lxw_row_t r = 1;
        for (const auto& row : sheet.rows) {
            for (int c = 0; c < columns && size_t(c) < row.size(); ++c)
                write(ws, r, lxw_col_t(c), row[size_t(c)]);
            ++r;
        }
        worksheet_freeze_panes(ws, 1, 0);
        if (columns > 0)
            worksheet_autofilter(ws, 0, 0, lxw_row_t(sheet.rows.size()), lxw_col_t(columns - 1));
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
    void write(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::Double:
            worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
            break;
        case QMetaType::QDate: {
            lxw_datetime d = toLxw(QDateTime(v.toDate(), QTime(0, 0)));
            worksheet_write_datetime(ws, r, c, &d, m_date);
            break;
        }
        case QMetaType::QDateTime: {
            lxw_datetime d = toLxw(v.toDateTime());
            worksheet_write_datetime(ws, r, c, &d, m_dateTime);
            break;
        }
        default:
            if (v.isValid())
                worksheet_write_string(ws, r, c, v.toString().left(kMaxCellText).toUtf8().constData(), nullptr);
        }
    }

    lxw_workbook* m_book = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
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
                book.add(sheet);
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
