#include "DataSetModel.h"

#include "platform/data/ClientDataSet.h"

#include <QDateTime>

namespace widgets {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}
DataSetModel::~DataSetModel() = default;

void DataSetModel::setDataSet(data::ClientDataSet* dataSet)
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_set = dataSet;
    if (m_set) {
        m_connections << connect(m_set, &data::ClientDataSet::afterOpen, this, &DataSetModel::reset);
        m_connections << connect(m_set, &data::ClientDataSet::afterClose, this, &DataSetModel::reset);
        m_connections << connect(m_set, &data::ClientDataSet::dataChanged, this, [this](int row) {
            if (row >= 0 && row < rowCount())
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    reset();
}

void DataSetModel::reset()
{
    beginResetModel();
    endResetModel();
}

void DataSetModel::bindAllFields()
{
    beginResetModel();
    m_allFields = true;
    m_fields.clear();
    m_captions.clear();
    endResetModel();
}

void DataSetModel::setColumnCount(int count)
{
    beginResetModel();
    m_allFields = false;
    m_fields = QStringList();
    m_captions = QStringList();
    for (int i = 0; i < count; ++i) {
        m_fields << QString();
        m_captions << QString();
    }
    endResetModel();
}

void DataSetModel::bindColumn(int column, const QString& fieldName)
{
    if (m_allFields || column < 0 || column >= m_fields.size())
        return;
    m_fields[column] = fieldName;
    m_captions[column] = fieldName;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

QString DataSetModel::columnField(int column) const
{
    if (m_allFields) {
        if (!m_set || !m_set->isActive() || column < 0 || column >= m_set->fields().size())
            return {};
        return m_set->fields().at(column)->fieldName();
    }
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : QString();
}

void DataSetModel::setColumnCaption(int column, const QString& caption)
{
    if (m_allFields || column < 0 || column >= m_captions.size())
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetModel::setTickColumn(int column)
{
    m_tickColumn = column;
    reset();
}

int DataSetModel::fieldIndex(int column) const
{
    if (!m_set || !m_set->isActive())
        return -1;
    if (m_allFields)
        return column < m_set->fields().size() ? column : -1;
    const QString name = columnField(column);
    if (name.isEmpty())
        return -1;
    const data::Field* field = m_set->findField(name);
    return field ? field->index() : -1;
}

QString DataSetModel::displayText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString DataSetModel::text(int row, const QString& fieldName) const
{
    if (!m_set || !m_set->isActive())
        return {};
    const data::Field* field = m_set->findField(fieldName);
    if (!field || row < 0 || row >= m_set->recordCount())
        return {};
    return displayText(m_set->value(row, field->index()));
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_set || !m_set->isActive())
        return 0;
    return m_set->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (m_allFields)
        return m_set && m_set->isActive() ? int(m_set->fields().size()) : 0;
    return int(m_fields.size());
}

namespace {

// Numbers line up on the right, as in the ERP's other grids.
bool isNumeric(data::FieldType type)
{
    switch (type) {
    case data::FieldType::SByte: case data::FieldType::Int16: case data::FieldType::Int32:
    case data::FieldType::Int64: case data::FieldType::Double: case data::FieldType::Currency:
    case data::FieldType::Bcd: case data::FieldType::FmtBcd:
        return true;
    default:
        return false;
    }
}

} // namespace

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int field = fieldIndex(index.column());
    if (role == Qt::ForegroundRole) {
        if (rowTextColour) {
            const QColor c = rowTextColour(index.row());
            if (c.isValid())
                return c;
        }
        return {};
    }
    if (field < 0)
        return {};
    const QVariant value = m_set->value(index.row(), field);
    if (index.column() == m_tickColumn) {
        if (role == Qt::CheckStateRole)
            return value.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return displayText(value);
    if (role == Qt::EditRole)
        return value;
    if (role == Qt::TextAlignmentRole)
        return int(isNumeric(m_set->fields().at(field)->dataType()) ? Qt::AlignRight : Qt::AlignLeft)
            | int(Qt::AlignVCenter);
    return {};
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != m_tickColumn || role != Qt::CheckStateRole)
        return false;
    const int field = fieldIndex(index.column());
    if (field < 0)
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    m_set->moveTo(index.row());
    m_set->edit();
    m_set->fields().at(field)->setValue(ticked ? 1 : 0);
    m_set->post();
    emit dataChanged(index, index);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (m_allFields)
        return columnField(section);
    return section >= 0 && section < m_captions.size() ? m_captions.at(section) : QString();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == m_tickColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace widgets

#include "moc_DataSetModel.cpp"
