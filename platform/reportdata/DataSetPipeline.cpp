#include "platform/reportdata/DataSetPipeline.h"

#include "platform/data/ClientDataSet.h"

namespace report {

DataSetPipeline::DataSetPipeline(QString userName, data::ClientDataSet* dataSet)
    : Pipeline(std::move(userName)), m_dataSet(dataSet)
{
    if (dataSet) {
        m_opened = QObject::connect(dataSet, &data::ClientDataSet::afterOpen, [this] { m_columns.clear(); });
        m_closed = QObject::connect(dataSet, &data::ClientDataSet::afterClose, [this] { m_columns.clear(); });
    }
}

DataSetPipeline::~DataSetPipeline()
{
    QObject::disconnect(m_opened);
    QObject::disconnect(m_closed);
}

data::ClientDataSet* DataSetPipeline::dataSet() const
{
    return m_dataSet.data();
}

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
    for (const Column& c : m_columns)
        if (c.name.constData() == name.constData() && c.name.size() == name.size())
            return c.index;
    for (const Column& c : m_columns)
        if (c.name == name)
            return c.index;
    const data::Field* f = m_dataSet->findField(name);
    const int column = f ? f->index() : -1;
    m_columns.push_back(Column{name, column});
    return column;
}

QVariant DataSetPipeline::value(int row, int column) const
{
    return m_dataSet ? m_dataSet->value(row, column) : QVariant();
}

} // namespace report
