#pragma once
// The bridge between the data layer and the report engine: a report reads a
// client dataset through this pipeline. The engine itself knows no dataset.

#include "platform/report/Pipeline.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

namespace data { class ClientDataSet; }

namespace report {

// A pipeline over a client dataset (not owned). Rows are read as they stand
// when the report reaches them.
class DataSetPipeline final : public Pipeline {
public:
    DataSetPipeline(QString userName, data::ClientDataSet* dataSet);
    ~DataSetPipeline() override;
    data::ClientDataSet* dataSet() const;
    int recordCount() const override;
    void moveTo(int row) override;
    int currentRow() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int column) const override;

private:
    QPointer<data::ClientDataSet> m_dataSet;
    // Field columns by name, forgotten whenever the dataset opens or closes.
    // A few per dataset, asked for by the same layout strings row after row:
    // found by the string's identity before its text.
    struct Column {
        QString name;
        int index;
    };
    mutable std::vector<Column> m_columns;
    QMetaObject::Connection m_opened, m_closed;
};

} // namespace report
