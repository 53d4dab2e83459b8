#pragma once
// A table model over an in-memory dataset. Each view column is bound to a
// field by name (or to none); one column may be the tick column, a check box
// over a numeric field that holds 1 or 0. Rows follow the dataset: the model
// resets when the dataset opens or closes.

#include <QAbstractTableModel>
#include <QColor>
#include <functional>

namespace data { class ClientDataSet; }

namespace widgets {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(data::ClientDataSet* dataSet);
    data::ClientDataSet* dataSet() const { return m_set; }

    // One column per field of the dataset, in field order (the default).
    void bindAllFields();
    // A fixed number of columns, each bound later with bindColumn.
    void setColumnCount(int count);
    void bindColumn(int column, const QString& fieldName);   // empty: unbound
    QString columnField(int column) const;
    void setColumnCaption(int column, const QString& caption);
    void setTickColumn(int column);                          // -1: none
    int tickColumn() const { return m_tickColumn; }

    // Text colour for a row; an invalid colour keeps the view's.
    std::function<QColor(int row)> rowTextColour;

    // Display text of a field's value in a row (dates as dd/mm/yyyy).
    QString text(int row, const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString displayText(const QVariant& value);

private:
    void reset();
    int fieldIndex(int column) const;

    data::ClientDataSet* m_set = nullptr;
    bool m_allFields = true;
    QStringList m_fields;        // per column when not bound to all fields
    QStringList m_captions;
    int m_tickColumn = -1;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace widgets
