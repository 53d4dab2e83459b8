// The bridge between the data layer and the report engine: a report reads a
// client dataset through DataSetPipeline, as the module's report does.

#include "platform/data/ClientDataSet.h"
#include "platform/report/BandedReport.h"
#include "platform/reportdata/DataSetPipeline.h"

#include <QGuiApplication>
#include <QTest>

using namespace report;

namespace {

const FontSpec kFont{QStringLiteral("Arial"), 8};

void load(data::ClientDataSet& set, const QString& column, const std::vector<std::vector<QVariant>>& rows)
{
    set.close();
    data::FieldDef seq;
    seq.name = column;
    seq.type = data::FieldType::Int32;
    set.loadRows({seq}, rows);
}

QStringList texts(const Document& doc, const QString& element)
{
    QStringList out;
    for (int i = 0; i < doc.pageCount(); ++i)
        for (const Primitive* p : findPrimitives(doc.page(i), element))
            out << p->text;
    return out;
}

} // namespace

class TstDataSetPipeline : public QObject {
    Q_OBJECT
private slots:
    // Rows as the dataset holds them, its current record following the report.
    void readsTheDataSet()
    {
        data::ClientDataSet set;
        load(set, QStringLiteral("SEQ"), {{1}, {2}, {3}});
        DataSetPipeline pipeline(QStringLiteral("P"), &set);
        QCOMPARE(pipeline.recordCount(), 3);
        QCOMPARE(pipeline.fieldIndex(QStringLiteral("SEQ")), 0);
        QCOMPARE(pipeline.fieldIndex(QStringLiteral("NADA")), -1);
        pipeline.moveTo(2);
        QCOMPARE(set.recNo(), 2);
        QCOMPARE(pipeline.currentRow(), 2);
        QCOMPARE(pipeline.value(1, 0).toInt(), 2);
        set.close();
        QCOMPARE(pipeline.recordCount(), 0);
        QCOMPARE(pipeline.currentRow(), -1);
    }

    // A print-time rule that reopens the dataset with other columns: the
    // report reads the new ones, not the columns it knew before.
    void reopenedWithOtherColumns()
    {
        data::ClientDataSet chambers;
        load(chambers, QStringLiteral("CAMARA"), {{1}, {2}});
        data::ClientDataSet carcasses;
        BandedReport rep;
        Section& main = rep.layout().report();
        main.pipeline = rep.layout().addPipeline<DataSetPipeline>(QStringLiteral("P1"), &chambers);
        auto* rows = rep.layout().addPipeline<DataSetPipeline>(QStringLiteral("P2"), &carcasses);
        auto child = std::make_unique<Section>(QStringLiteral("child"));
        child->pipeline = rows;
        child->detail().height = 5;
        child->detail().addDataText(QStringLiteral("txtSeq"), QRectF(0, 0, 20, 5), rows, QStringLiteral("SEQ"), kFont);
        main.detail().height = 5;
        main.detail().addSubReport(QStringLiteral("sub"), QRectF(0, 0, 100, 5), std::move(child));
        main.detail().beforePrint = [&] {
            const int chamber = chambers.value(chambers.recNo(), 0).toInt();
            // The second chamber's rows come with an extra column before SEQ.
            carcasses.close();
            std::vector<data::FieldDef> defs(chamber);
            for (int c = 0; c < chamber; ++c) {
                defs[size_t(c)].name = c == chamber - 1 ? QStringLiteral("SEQ") : QStringLiteral("EXTRA");
                defs[size_t(c)].type = data::FieldType::Int32;
            }
            std::vector<std::vector<QVariant>> values;
            for (int i = 0; i < 2; ++i) {
                std::vector<QVariant> row(size_t(chamber), 0);
                row.back() = chamber * 10 + i;
                values.push_back(row);
            }
            carcasses.loadRows(defs, values);
        };
        auto doc = rep.generate();
        QCOMPARE(texts(*doc, QStringLiteral("txtSeq")), (QStringList{"10", "11", "20", "21"}));
    }
};

QTEST_MAIN(TstDataSetPipeline)
#include "tst_dataset_pipeline.moc"
