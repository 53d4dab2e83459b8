#pragma once
// The bytes of a PDF file: numbered objects, streams, the cross-reference
// table. Knows nothing of pages or fonts.

#include <QByteArray>
#include <QString>

#include <vector>

struct libdeflate_compressor;

class QIODevice;

namespace report::pdf {

// llround's result without its library call, for values below 2^53 (the
// part cut off is then exact): the whole part, then half away from zero.
inline long long roundHalfAway(double v)
{
    long long n = static_cast<long long>(v);
    const double rest = v - double(n);
    if (rest >= 0.5)
        ++n;
    else if (rest <= -0.5)
        --n;
    return n;
}

// Appends `v` as a PDF number: whole numbers without a point, others with at
// most `decimals` places and no trailing zeros.
void appendNumber(QByteArray& out, double v, int decimals = 2);
// The same into `buf`, which holds kNumberChars; returns the end.
constexpr int kNumberChars = 400;      // the widest double written whole
char* formatNumber(char* buf, double v, int decimals = 2);
// A text string for the document's dictionaries (titles, bookmarks): UTF-16
// with its byte-order mark, in hex.
QByteArray textString(const QString& text);
// zlib-framed deflate, what /FlateDecode reads. One per thread.
class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    QByteArray operator()(const QByteArray& data);

private:
    libdeflate_compressor* m_compressor;
    std::vector<char> m_scratch;    // the bound, reused: results are copied out at their size
};

class File {
public:
    // Writes onto `out` as it goes; a device that refuses bytes throws
    // ReportError with the device's reason.
    explicit File(QIODevice& out);

    // A number for an object written later (references may come first).
    int reserve();
    // "n 0 obj" ... "endobj" around `body`.
    void object(int number, const QByteArray& body);
    // A stream object: `dictionary` holds its entries but /Length.
    void stream(int number, const QByteArray& dictionary, const QByteArray& data);
    // The cross-reference table and trailer; every reserved object must have been written.
    void finish(int root, int info);

private:
    void put(const QByteArray& bytes);
    void begin(int number);
    void flush();

    QIODevice& m_out;
    QByteArray m_buffer;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets; // by object number - 1; -1: reserved only
};

} // namespace report::pdf
