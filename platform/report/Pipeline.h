#pragma once
// What the report reads: a cursor over rows of named fields. A pipeline is
// bound to a dataset by the layout; events may close and reopen the dataset
// while the report runs, so field columns are resolved again at every start.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace data { class ClientDataSet; }

namespace report {

class Pipeline {
public:
    explicit Pipeline(QString userName) : m_userName(std::move(userName)) {}
    virtual ~Pipeline() = default;
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    QString userName() const { return m_userName; }

    virtual int recordCount() const = 0;
    // Makes `row` the dataset's current record, so that events see it.
    virtual void moveTo(int row) = 0;
    virtual int currentRow() const = 0;     // -1 when none
    // -1 when the field does not exist.
    virtual int fieldIndex(const QString& name) const = 0;
    virtual QVariant value(int row, int column) const = 0;

private:
    QString m_userName;
};

// Rows held by the pipeline itself (benchmarks, layouts built in code).
class MemoryPipeline final : public Pipeline {
public:
    MemoryPipeline(QString userName, QStringList fields, std::vector<std::vector<QVariant>> rows = {});
    void setRows(std::vector<std::vector<QVariant>> rows) { m_rows = std::move(rows); m_current = m_rows.empty() ? -1 : 0; }
    int recordCount() const override { return int(m_rows.size()); }
    void moveTo(int row) override { m_current = row; }
    int currentRow() const override { return m_current; }
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int column) const override;

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_current = -1;
};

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
    mutable QHash<QString, int> m_columns;
    QMetaObject::Connection m_opened, m_closed;
};

} // namespace report
