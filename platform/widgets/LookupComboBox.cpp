#include "platform/widgets/LookupComboBox.h"

#include "platform/data/ClientDataSet.h"

#include <QAbstractItemView>

namespace widgets {

LookupComboBox::LookupComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, &LookupComboBox::chosen);
}

void LookupComboBox::setListSource(data::ClientDataSet* dataSet, const QString& keyField, const QString& listField)
{
    if (m_set)
        disconnect(m_set, nullptr, this, nullptr);
    m_set = dataSet;
    m_keyField = keyField;
    m_listField = listField;
    if (m_set) {
        connect(m_set, &data::ClientDataSet::afterOpen, this, &LookupComboBox::reload);
        connect(m_set, &data::ClientDataSet::afterClose, this, &LookupComboBox::reload);
    }
    reload();
}

void LookupComboBox::reload()
{
    const QSignalBlocker block(this);
    clear();
    if (!m_set || !m_set->isActive())
        return;
    const data::Field& key = m_set->fieldByName(m_keyField);
    const data::Field& list = m_set->fieldByName(m_listField);
    for (int row = 0; row < m_set->recordCount(); ++row)
        addItem(m_set->value(row, list.index()).toString(), m_set->value(row, key.index()));
    setCurrentIndex(-1);
}

data::ClientDataSet* LookupComboBox::listSource() const
{
    return m_set.data();
}

QVariant LookupComboBox::keyValue() const
{
    return currentIndex() < 0 ? QVariant() : currentData();
}

void LookupComboBox::setKeyValue(const QVariant& key)
{
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (!key.isNull() && itemData(i) == key)
            found = i;
    if (found < 0 && key.isValid()) {
        // Keys come back typed by the database; compare numbers as numbers.
        bool ok = false;
        const double k = key.toDouble(&ok);
        for (int i = 0; ok && i < count() && found < 0; ++i)
            if (itemData(i).toDouble() == k)
                found = i;
    }
    setCurrentIndex(found);
    chosen(found);
}

void LookupComboBox::chosen(int index)
{
    if (m_set && m_set->isActive() && index >= 0 && index < m_set->recordCount())
        m_set->moveTo(index);
}

void LookupComboBox::hidePopup()
{
    // Hiding the widget hides the list too; only a list that was open closes up.
    const bool open = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (open)
        emit closeUp();
}

} // namespace widgets
