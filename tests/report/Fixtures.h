#pragma once
// Fixtures of the report engine's tests: rows given in code, a report over
// them, and the chamber report the tests share. Values print as given: a
// number stays a number, a text a text, a null an empty cell.

#include "BandedReport.h"
#include "Layout.h"
#include "Pipeline.h"

#include <QMarginsF>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace fixtures {

using Rows = std::vector<std::vector<QVariant>>;

const report::FontSpec kFont{QStringLiteral("Arial"), 8};

// Rows held in the layout, read through a pipeline as a dataset's would be.
class Table {
public:
    Table(report::Layout& layout, const QString& name, const QStringList& fields, Rows rows)
        : pipeline(layout.addPipeline<report::MemoryPipeline>(name, fields, std::move(rows)))
    {
    }

    // Replaces the rows, as a print-time rule reopening the dataset would.
    void reload(Rows rows) { pipeline->setRows(std::move(rows)); }

    report::MemoryPipeline* pipeline = nullptr;
};

// One column holding 1, 2, ... count.
inline Rows countingRows(int count)
{
    Rows rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({i + 1});
    return rows;
}

// A 200 x 100 mm page with 10 mm margins: 80 mm of height to fill.
inline void smallPage(report::Section& s)
{
    s.page.paper = QSizeF(200, 100);
    s.page.margins = QMarginsF(10, 10, 10, 10);
}

// A report whose main section runs over one table.
struct TableReport {
    report::BandedReport rep;
    Table table;
    report::Section& main;

    TableReport(const QStringList& fields, Rows rows, const QString& name = QStringLiteral("P1"))
        : table(rep.layout(), name, fields, std::move(rows)), main(rep.layout().report())
    {
        main.pipeline = table.pipeline;
    }
};

// The chamber report: each chamber (CAMARA) on a page of its own with an
// outline node, a row per carcass (SEQ), a page footer, and a summary on a
// page of its own. Tests add and adjust what they look at.
struct ChamberReport : TableReport {
    report::Group& chamber;

    explicit ChamberReport(Rows rows, const QStringList& fields = {QStringLiteral("CAMARA"), QStringLiteral("SEQ")})
        : TableReport(fields, std::move(rows)), chamber(main.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("CAMARA")))
    {
        using namespace report;
        chamber.newPage = true;
        chamber.outline = true;
        chamber.header().height = 6;
        // The header's background, drawn only once a test gives it a colour.
        chamber.header().addShape(QStringLiteral("bar"), QRectF(0, 0, 180, 6), QColor(), QColor());
        chamber.header().addDataText(QStringLiteral("txtCamara"), QRectF(0, 0, 40, 6), table.pipeline,
                                     QStringLiteral("CAMARA"), kFont);
        chamber.footer().visible = false;
        main.detail().height = 5;
        main.detail().addDataText(QStringLiteral("txtSeq"), QRectF(0, 0, 20, 5), table.pipeline, QStringLiteral("SEQ"), kFont);
        main.pageFooter().height = 5;
        main.pageFooter().addLabel(QStringLiteral("lblFooter"), QRectF(0, 0, 50, 5), QStringLiteral("Rodapé"), kFont);
        main.summary().newPage = true;
        main.summary().height = 5;
        main.summary().addLabel(QStringLiteral("lblResumo"), QRectF(0, 0, 40, 5), QStringLiteral("Resumo"), kFont);
    }
};

} // namespace fixtures
