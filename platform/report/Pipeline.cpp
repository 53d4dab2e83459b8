#include "Pipeline.h"

namespace report {

MemoryPipeline::MemoryPipeline(QString userName, QStringList fields, std::vector<std::vector<QVariant>> rows)
    : Pipeline(std::move(userName)), m_fields(std::move(fields)), m_rows(std::move(rows)), m_current(m_rows.empty() ? -1 : 0) {}

int MemoryPipeline::fieldIndex(const QString& name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant MemoryPipeline::value(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0)
        return {};
    const auto& r = m_rows[size_t(row)];
    return column < int(r.size()) ? r[size_t(column)] : QVariant();
}

} // namespace report
