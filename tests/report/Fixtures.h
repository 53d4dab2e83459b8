#pragma once
// Small datasets for report tests: rows given in code, read through a
// client dataset when the data layer is built, else held by the pipeline.

#include "Layout.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#ifdef R08_HAVE_DATA
#include "../../platform/data/ClientDataSet.h"
#endif

namespace fixtures {

using Rows = std::vector<std::vector<QVariant>>;

class Table {
public:
    Table(report::Layout& layout, const QString& name, const QStringList& fields, Rows rows)
    {
#ifdef R08_HAVE_DATA
        m_set = std::make_unique<data::ClientDataSet>();
        std::vector<data::FieldDef> defs;
        for (const QString& f : fields) {
            data::FieldDef d;
            d.name = f;
            d.type = data::FieldType::String;
            defs.push_back(d);
        }
        if (!rows.empty())
            for (size_t c = 0; c < defs.size(); ++c) {
                const QVariant& v = rows[0][c];
                if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                    defs[c].type = data::FieldType::Int32;
                else if (v.typeId() == QMetaType::Double)
                    defs[c].type = data::FieldType::Double;
            }
        m_set->loadRows(defs, std::move(rows));
        pipeline = layout.addPipeline<report::DataSetPipeline>(name, m_set.get());
#else
        auto* p = layout.addPipeline<report::MemoryPipeline>(name, fields, std::move(rows));
        pipeline = p;
        m_memory = p;
#endif
    }

    // Replaces the rows, as a print-time rule reopening the dataset would.
    void reload(const QStringList& fields, Rows rows)
    {
#ifdef R08_HAVE_DATA
        std::vector<data::FieldDef> defs;
        for (const QString& f : fields) {
            data::FieldDef d;
            d.name = f;
            d.type = data::FieldType::String;
            defs.push_back(d);
        }
        if (!rows.empty())
            for (size_t c = 0; c < defs.size(); ++c)
                if (rows[0][c].typeId() == QMetaType::Int)
                    defs[c].type = data::FieldType::Int32;
        m_set->close();
        m_set->loadRows(defs, std::move(rows));
#else
        Q_UNUSED(fields);
        m_memory->setRows(std::move(rows));
#endif
    }

    report::Pipeline* pipeline = nullptr;

private:
#ifdef R08_HAVE_DATA
    std::unique_ptr<data::ClientDataSet> m_set;
#else
    report::MemoryPipeline* m_memory = nullptr;
#endif
};

} // namespace fixtures
