#include "Pipeline.h"

#include "../data/ClientDataSet.h"

namespace report {

DataSetPipeline::DataSetPipeline(QString userName, data::ClientDataSet* dataSet)
    : Pipeline(std::move(userName)), m_dataSet(dataSet) {}

int DataSetPipeline::recordCount() const
{
    return m_dataSet && m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
}

void DataSetPipeline::moveTo(int row)
{
    // An event may have reopened the dataset with fewer rows.
    if (m_dataSet && m_dataSet->isActive() && row >= 0 && row < m_dataSet->recordCount() && m_dataSet->recNo() != row)
        m_dataSet->moveTo(row);
}

int DataSetPipeline::currentRow() const
{
    return m_dataSet && m_dataSet->isActive() ? m_dataSet->recNo() : -1;
}

int DataSetPipeline::fieldIndex(const QString& name) const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return -1;
    const data::Field* f = m_dataSet->findField(name);
    return f ? f->index() : -1;
}

QVariant DataSetPipeline::value(int row, int column) const
{
    return m_dataSet ? m_dataSet->value(row, column) : QVariant();
}

} // namespace report
