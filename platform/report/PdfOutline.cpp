#include "PdfOutline.h"

#include "DocumentWriter.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>

namespace report {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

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
    if (outline.empty())
        return pdf;
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processMemoryFile("report.pdf", pdf.constData(), size_t(pdf.size()));
        const std::vector<QPDFObjectHandle>& pages = doc.getAllPages();
        if (pages.empty())
            return pdf;
        QPDFObjectHandle root = doc.makeIndirectObject(QPDFObjectHandle::newDictionary());
        root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        Builder builder{doc, pages};
        root.replaceKey("/Count", QPDFObjectHandle::newInteger(builder.addChildren(root, outline)));
        QPDFObjectHandle catalog = doc.getRoot();
        catalog.replaceKey("/Outlines", root);
        catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));

        QPDFWriter writer(doc);
        writer.setOutputMemory();
        // Streams as QPdfWriter compressed them: no decoding, no recompression.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), qsizetype(out->getSize()));
    } catch (const std::exception& e) {
        throw ReportError(QStringLiteral("Não foi possível criar os marcadores do PDF: %1")
                              .arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace report
