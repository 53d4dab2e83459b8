#pragma once
// A drop-down list over an in-memory dataset: it shows one field of every
// row (the list field) and stands for another (the key field). Choosing an
// item moves the dataset's current row to it; closing the list, whether an
// item was chosen or not, raises closeUp.

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace data { class ClientDataSet; }

namespace widgets {

class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    void setListSource(data::ClientDataSet* dataSet, const QString& keyField, const QString& listField);
    data::ClientDataSet* listSource() const;

    // The key of the chosen row; invalid when nothing is chosen.
    QVariant keyValue() const;
    // Chooses the row whose key equals `key` and makes it current; none when
    // no row has it.
    void setKeyValue(const QVariant& key);

    void hidePopup() override;

signals:
    void closeUp();

private:
    void reload();
    void chosen(int index);

    QPointer<data::ClientDataSet> m_set;
    QString m_keyField;
    QString m_listField;
};

} // namespace widgets
