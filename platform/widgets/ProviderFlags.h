#pragma once
// Which fields of a dataset a provider writes and uses to locate a record.

#include "platform/data/ClientDataSet.h"

#include <QStringList>

namespace widgets {

// Each named field (letter case ignored) gets exactly flags and stops being
// required. Throws the dataset's "field not found" error; earlier names stay changed.
void setFlagField(data::ClientDataSet& dataSet, const QStringList& fieldNames, data::ProviderFlags flags);

// Every field named exactly (letter case counts) becomes a full key field
// {pfInUpdate, pfInWhere, pfInKey}; every other field loses pfInWhere and
// keeps its other flags. Names matching no field are ignored.
void setFlagKey(data::ClientDataSet& dataSet, const QStringList& keys);

} // namespace widgets
