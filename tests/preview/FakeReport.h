#pragma once
// A report whose generate() lays out N pages by hand and counts its runs:
// enough for the preview and the viewer, without the engine.

#include "platform/report/Report.h"

#include <functional>
#include <stdexcept>

class FakeReport : public report::Report {
    Q_OBJECT
public:
    explicit FakeReport(int pages, QObject* parent = nullptr) : report::Report(parent), pages(pages) {}

    int pages;
    int generations = 0;
    int prints = 0;
    int failuresLeft = 0;            // the next generations that raise
    report::Device printedDevice = report::Device::Screen;
    QString printedFile;
    QString printError;              // print() raises this when set
    std::function<void(int)> afterPage;  // called after each published page

    std::shared_ptr<report::Document> generate() override
    {
        ++generations;
        auto doc = std::make_shared<report::Document>();
        doc->setTitle(QStringLiteral("Teste"));
        emit documentStarted(doc.get());
        for (int i = 0; i < pages; ++i) {
            if (failuresLeft > 0 && i == 1) {
                --failuresLeft;
                throw std::runtime_error("Falha no evento da banda");
            }
            report::Page& page = doc->appendPage(QSizeF(297, 210));
            addText(page, QStringLiteral("Página %1").arg(i + 1), QRectF(10, 10, 60, 6));
            addText(page, QStringLiteral("Câmara %1").arg(i + 1), QRectF(10, 20, 60, 6));
            addText(page, QStringLiteral("Rodapé"), QRectF(10, 195, 60, 6));
            report::Primitive box(report::PrimitiveKind::Rect, QRectF(10, 30, 277, 150));
            box.editStyle().fill = QColor(230, 240, 255);
            page.items.push_back(box);
            report::OutlineNode node;
            node.title = QStringLiteral("Câmara %1").arg(i + 1);
            node.page = i;
            node.y = 20;
            doc->outlineRef().push_back(node);
            doc->publishPage(i);
            if (afterPage)
                afterPage(i);
        }
        doc->setComplete();
        return doc;
    }

    void printTo(report::Device device, const QString& fileName) override
    {
        ++prints;
        printedDevice = device;
        printedFile = fileName;
        if (!printError.isEmpty())
            throw std::runtime_error(printError.toStdString());
    }

private:
    static void addText(report::Page& page, const QString& text, const QRectF& rect)
    {
        page.items.push_back(report::Primitive(report::PrimitiveKind::Text, rect, text));
    }
};
