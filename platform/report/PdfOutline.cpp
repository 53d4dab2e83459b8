#include "PdfOutline.h"

#include "DocumentWriter.h"

#include <QBuffer>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <memory>

namespace report {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// qpdf's output straight onto the device: no copy of the whole file in
// memory. A device that refuses bytes stops the writing.
class DeviceSink : public Pipeline {
public:
    explicit DeviceSink(QIODevice& out) : Pipeline("report", nullptr), m_out(out) {}
    void write(unsigned char const* data, size_t len) override
    {
        if (m_out.write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len))
            throw ReportError(m_out.errorString());
    }
    void finish() override {}

private:
    QIODevice& m_out;
};

void writeAll(QIODevice& out, const QByteArray& bytes)
{
    if (out.write(bytes) != bytes.size())
        throw ReportError(out.errorString());
}

struct Builder {
    QPDF& pdf;
    const std::vector<QPDFObjectHandle>& pages;

    QPDFObjectHandle destination(const OutlineNode& node) const
    {
        const size_t index = size_t(std::clamp(node.page, 0, int(pages.size()) - 1));
        QPDFObjectHandle page = pages[index];
        // PDF heights run up from the bottom of the media box.
        double top = 0;
        QPDFObjectHandle box = page.getKey("/MediaBox");
        if (box.isRectangle())
            top = box.getArrayAsRectangle().ury;
        top -= std::max(0.0, node.y) * kPointsPerMm;
        return QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/XYZ"),
                                           QPDFObjectHandle::newNull(), QPDFObjectHandle::newReal(top, 2),
                                           QPDFObjectHandle::newNull()});
    }

    // Links `nodes` as the children of `parent`; returns how many items are
    // visible under it (every level open).
    int addChildren(QPDFObjectHandle parent, const std::vector<OutlineNode>& nodes)
    {
        int count = 0;
        QPDFObjectHandle previous;
        for (const OutlineNode& node : nodes) {
            QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(node.title.toStdString()));
            item.replaceKey("/Parent", parent);
            item.replaceKey("/Dest", destination(node));
            if (previous.isInitialized()) {
                item.replaceKey("/Prev", previous);
                previous.replaceKey("/Next", item);
            } else {
                parent.replaceKey("/First", item);
            }
            parent.replaceKey("/Last", item);
            const int below = addChildren(item, node.children);
            if (below > 0)
                item.replaceKey("/Count", QPDFObjectHandle::newInteger(below));
            count += 1 + below;
            previous = item;
        }
        return count;
    }
};

} // namespace

QByteArray withPdfOutline(const QByteArray& pdf, const std::vector<OutlineNode>& outline)
{
    return joinedPdfWithOutline({pdf}, outline);
}

QByteArray joinedPdfWithOutline(const std::vector<QByteArray>& parts, const std::vector<OutlineNode>& outline)
{
    if (parts.size() == 1 && outline.empty())
        return parts.front();
    QByteArray result;
    qsizetype input = 0;
    for (const QByteArray& part : parts)
        input += part.size();
    result.reserve(input + input / 16 + 4096);
    QBuffer buffer(&result);
    buffer.open(QIODevice::WriteOnly);
    writeJoinedPdf(parts, outline, buffer);
    return result;
}

void writeJoinedPdf(const std::vector<QByteArray>& parts, const std::vector<OutlineNode>& outline, QIODevice& out)
{
    if (parts.empty())
        return;
    if (parts.size() == 1 && outline.empty()) {
        writeAll(out, parts.front());
        return;
    }
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processMemoryFile("report.pdf", parts[0].constData(), size_t(parts[0].size()));
        // The other parts' pages are copied in; their documents must live
        // until the result is written.
        std::vector<std::unique_ptr<QPDF>> others;
        for (size_t i = 1; i < parts.size(); ++i) {
            auto other = std::make_unique<QPDF>();
            other->setSuppressWarnings(true);
            other->processMemoryFile("part.pdf", parts[i].constData(), size_t(parts[i].size()));
            for (const QPDFObjectHandle& page : other->getAllPages())
                doc.addPage(page, false);
            others.push_back(std::move(other));
        }
        const std::vector<QPDFObjectHandle>& pages = doc.getAllPages();
        if (!outline.empty() && !pages.empty()) {
            QPDFObjectHandle root = doc.makeIndirectObject(QPDFObjectHandle::newDictionary());
            root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
            Builder builder{doc, pages};
            root.replaceKey("/Count", QPDFObjectHandle::newInteger(builder.addChildren(root, outline)));
            QPDFObjectHandle catalog = doc.getRoot();
            catalog.replaceKey("/Outlines", root);
            catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        } else if (parts.size() == 1) {
            writeAll(out, parts.front());
            return;
        }

        DeviceSink sink(out);
        QPDFWriter writer(doc);
        writer.setOutputPipeline(&sink);
        // Streams as QPdfWriter compressed them: no decoding, no recompression.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
    } catch (const ReportError&) {
        throw;
    } catch (const std::exception& e) {
        throw ReportError(QStringLiteral("Não foi possível criar os marcadores do PDF: %1")
                              .arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace report
