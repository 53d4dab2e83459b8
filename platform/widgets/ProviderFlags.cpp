#include "ProviderFlags.h"

namespace widgets {

void setFlagField(data::ClientDataSet& dataSet, const QStringList& fieldNames, data::ProviderFlags flags)
{
    for (const QString& name : fieldNames) {
        data::Field& field = dataSet.fieldByName(name);
        field.providerFlags = flags;
        field.required = false;
    }
}

void setFlagKey(data::ClientDataSet& dataSet, const QStringList& keys)
{
    for (data::Field* field : dataSet.fields()) {
        if (keys.contains(field->fieldName(), Qt::CaseSensitive))
            field->providerFlags = data::pfInUpdate | data::pfInWhere | data::pfInKey;
        else
            field->providerFlags &= ~data::pfInWhere;
    }
}

} // namespace widgets
