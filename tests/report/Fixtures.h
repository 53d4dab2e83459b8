#pragma once
// Small datasets for report tests: rows given in code, read through a
// client dataset as the module's reports read theirs.

#include "Layout.h"

#include "platform/data/ClientDataSet.h"
#include "platform/reportdata/DataSetPipeline.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace fixtures {

using Rows = std::vector<std::vector<QVariant>>;

class Table {
public:
    Table(report::Layout& layout, const QString& name, const QStringList& fields, Rows rows)
        : m_set(std::make_unique<data::ClientDataSet>())
    {
        load(fields, std::move(rows));
        pipeline = layout.addPipeline<report::DataSetPipeline>(name, m_set.get());
    }

    // Replaces the rows, as a print-time rule reopening the dataset would.
    void reload(const QStringList& fields, Rows rows)
    {
        m_set->close();
        load(fields, std::move(rows));
    }

    report::Pipeline* pipeline = nullptr;

private:
    // Columns are typed after the first row's values: whole numbers, doubles, else text.
    void load(const QStringList& fields, Rows rows)
    {
        std::vector<data::FieldDef> defs;
        for (int c = 0; c < fields.size(); ++c) {
            data::FieldDef d;
            d.name = fields[c];
            d.type = data::FieldType::String;
            if (!rows.empty()) {
                const int type = rows[0][size_t(c)].typeId();
                if (type == QMetaType::Int || type == QMetaType::LongLong)
                    d.type = data::FieldType::Int32;
                else if (type == QMetaType::Double)
                    d.type = data::FieldType::Double;
            }
            defs.push_back(d);
        }
        m_set->loadRows(defs, std::move(rows));
    }

    std::unique_ptr<data::ClientDataSet> m_set;
};

} // namespace fixtures
