#pragma once
// What the report reads: a cursor over rows of named fields. A pipeline is
// bound to a dataset by the layout; events may close and reopen the dataset
// while the report runs, so field columns are resolved again at every start.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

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

} // namespace report
