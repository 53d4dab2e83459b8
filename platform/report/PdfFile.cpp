#include "PdfFile.h"

#include "ReportError.h"

#include <QIODevice>

#include <libdeflate.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

namespace report::pdf {

// Every coordinate of every page goes through here: whole numbers of the
// scaled value, not pow() and a floating-point conversion per number.
char* formatNumber(char* buf, double v, int decimals)
{
    static constexpr long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    decimals = std::clamp(decimals, 0, 6);
    const double scaled = v * double(kScale[decimals]);
    if (!(std::abs(scaled) < 9e15))        // beyond a long long's exact range: whole anyway
        return std::to_chars(buf, buf + kNumberChars, v, std::chars_format::fixed, 0).ptr;
    const long long n = roundHalfAway(scaled);
    unsigned long long whole = static_cast<unsigned long long>(n < 0 ? -n : n);
    if (decimals == 2) {
        // The pages' own precision, by a divisor the compiler knows.
        char* p = buf;
        if (n < 0)
            *p++ = '-';
        const unsigned hundredths = unsigned(whole % 100);
        p = std::to_chars(p, buf + kNumberChars, whole / 100).ptr;
        if (hundredths != 0) {
            *p++ = '.';
            *p++ = char('0' + hundredths / 10);
            if (hundredths % 10 != 0)
                *p++ = char('0' + hundredths % 10);
        }
        return p;
    }
    unsigned long long fraction = whole % kScale[decimals];
    whole /= kScale[decimals];
    int digits = decimals;
    while (digits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    char* p = buf;
    if (n < 0)
        *p++ = '-';
    p = std::to_chars(p, buf + kNumberChars, whole).ptr;
    if (digits > 0) {
        *p++ = '.';
        for (int i = digits - 1; i >= 0; --i, fraction /= 10)
            p[i] = char('0' + fraction % 10);
        p += digits;
    }
    return p;
}

void appendNumber(QByteArray& out, double v, int decimals)
{
    // Into the array's own memory: an append per number costs more than the number.
    const qsizetype start = out.size();
    out.resize(start + kNumberChars);
    out.resize(formatNumber(out.data() + start, v, decimals) - out.constData());
}

QByteArray textString(const QString& text)
{
    QByteArray out("<FEFF");
    out.reserve(6 + text.size() * 4 + 1);
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar c : text) {
        const ushort u = c.unicode();
        out.append(hex[u >> 12]).append(hex[(u >> 8) & 15]).append(hex[(u >> 4) & 15]).append(hex[u & 15]);
    }
    out.append('>');
    return out;
}

// Level 1: a map's page streams come out about a tenth larger than at level
// 6, in about a quarter of the time (compressing was the writer's largest cost).
Deflater::Deflater() : m_compressor(libdeflate_alloc_compressor(1))
{
    if (!m_compressor)
        throw std::bad_alloc();
}

Deflater::~Deflater()
{
    libdeflate_free_compressor(m_compressor);
}

// Pages wait for their turn to be written: each keeps only what deflate
// made of it, not the bound it was compressed into (about the page's own size).
QByteArray Deflater::operator()(const QByteArray& data)
{
    m_scratch.resize(libdeflate_zlib_compress_bound(m_compressor, size_t(data.size())));
    const size_t size =
        libdeflate_zlib_compress(m_compressor, data.constData(), size_t(data.size()), m_scratch.data(), m_scratch.size());
    return QByteArray(m_scratch.data(), qsizetype(size));
}

File::File(QIODevice& out) : m_out(out)
{
    m_buffer.reserve(1 << 18);
    // The binary comment tells transfer programs the file is not text.
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

int File::reserve()
{
    m_offsets.push_back(-1);
    return int(m_offsets.size());
}

void File::begin(int number)
{
    m_offsets[size_t(number - 1)] = m_offset + m_buffer.size();
    m_buffer.append(QByteArray::number(number)).append(" 0 obj\n");
}

void File::object(int number, const QByteArray& body)
{
    begin(number);
    m_buffer.append(body).append("\nendobj\n");
    if (m_buffer.size() > (1 << 18))
        flush();
}

void File::stream(int number, const QByteArray& dictionary, const QByteArray& data)
{
    begin(number);
    m_buffer.append("<<").append(dictionary).append(" /Length ").append(QByteArray::number(data.size()))
        .append(">>\nstream\n");
    if (data.size() > (1 << 16)) {
        flush();
        put(data);
    } else {
        m_buffer.append(data);
    }
    m_buffer.append("\nendstream\nendobj\n");
    if (m_buffer.size() > (1 << 18))
        flush();
}

void File::finish(int root, int info)
{
    const qint64 xref = m_offset + m_buffer.size();
    m_buffer.append("xref\n0 ").append(QByteArray::number(qsizetype(m_offsets.size() + 1))).append("\n");
    m_buffer.append("0000000000 65535 f \n");
    char line[21];
    for (const qint64 offset : m_offsets) {
        if (offset < 0)
            throw ReportError(QStringLiteral("um objeto do PDF ficou sem ser gravado"));
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offset));
        m_buffer.append(line, 20);
    }
    m_buffer.append("trailer\n<< /Size ").append(QByteArray::number(qsizetype(m_offsets.size() + 1)))
        .append(" /Root ").append(QByteArray::number(root)).append(" 0 R /Info ").append(QByteArray::number(info))
        .append(" 0 R >>\nstartxref\n").append(QByteArray::number(xref)).append("\n%%EOF\n");
    flush();
}

void File::put(const QByteArray& bytes)
{
    flush();
    if (m_out.write(bytes) != bytes.size())
        throw ReportError(m_out.errorString());
    m_offset += bytes.size();
}

void File::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (m_out.write(m_buffer) != m_buffer.size())
        throw ReportError(m_out.errorString());
    m_offset += m_buffer.size();
    m_buffer.resize(0);
}

} // namespace report::pdf
