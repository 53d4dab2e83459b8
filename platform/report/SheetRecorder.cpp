#include "SheetRecorder.h"

#include <QDateTime>

#include <algorithm>

namespace report {

SheetRow& SheetRow::field(const QString& header, Pipeline* pipeline, const QString& field, CellType type)
{
    SheetColumn c;
    c.header = header;
    c.pipeline = pipeline;
    c.field = field;
    c.type = type;
    columns.push_back(std::move(c));
    return *this;
}

SheetRow& SheetRow::element(const QString& header, const Element& element, CellType type)
{
    SheetColumn c;
    c.header = header;
    c.element = &element;
    c.type = type;
    columns.push_back(std::move(c));
    return *this;
}

SheetRow& SheetRow::constant(const QString& header, const QVariant& value)
{
    SheetColumn c;
    c.header = header;
    c.constant = value;
    columns.push_back(std::move(c));
    return *this;
}

SheetRow& SheetRow::shownWith(const Element& element)
{
    if (!columns.empty())
        columns.back().shownWith = &element;
    return *this;
}

SheetRow& SheetRow::inBold()
{
    bold = true;
    return *this;
}

SheetRow& SheetRow::colouredLike(const Element& fill, const Element& text, const Element* shownWith)
{
    fillFrom = &fill;
    textFrom = &text;
    colourShownWith = shownWith;
    return *this;
}

QVariant cellValue(const QVariant& value, CellType type)
{
    if (value.isNull() || !value.isValid())
        return {};
    const int id = value.typeId();
    const bool isDate = id == QMetaType::QDate || id == QMetaType::QDateTime;
    switch (type) {
    case CellType::Text:
        if (id == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        if (id == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        break;
    case CellType::Number: {
        bool ok = false;
        const double d = id == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (ok)
            return d;
        break;
    }
    case CellType::Date: {
        if (isDate)
            return value;
        const QDate d = QDate::fromString(value.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            return d;
        break;
    }
    case CellType::Auto:
        if (isDate)
            return value;
        switch (id) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
            return value.toDouble();
        default:
            break;
        }
        break;
    }
    const QString text = value.toString();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

SheetRecorder::SheetRecorder(const Section& report, std::vector<Sheet>& sheets) : m_sheets(sheets)
{
    declare(report);
}

void SheetRecorder::declare(const Section& section)
{
    section.forEachBand([this](const Band& band) { declare(band); });
}

void SheetRecorder::declare(const ElementContainer& container)
{
    for (const auto& e : container.elements()) {
        if (e->child)
            declare(*e->child);
        declare(*e);
    }
}

void SheetRecorder::declare(const Band& band)
{
    for (const SheetRow& row : band.sheetRows) {
        auto sheet = std::find_if(m_sheets.begin(), m_sheets.end(), [&](const Sheet& s) { return s.name == row.sheet; });
        if (sheet == m_sheets.end()) {
            m_sheets.push_back(Sheet{row.sheet, {}, {}, {}});
            sheet = m_sheets.end() - 1;
        }
        Target target{size_t(sheet - m_sheets.begin()), {}};
        for (const SheetColumn& c : row.columns) {
            if (c.shownWith && !c.shownWith->visible) {
                target.columns.push_back(-1);
                continue;
            }
            qsizetype at = sheet->columns.indexOf(c.header);
            if (at < 0) {
                sheet->columns << c.header;
                at = sheet->columns.size() - 1;
            }
            target.columns.push_back(int(at));
        }
        m_targets.emplace(&row, std::move(target));
    }
    declare(static_cast<const ElementContainer&>(band));
}

void SheetRecorder::record(const Band& band, const std::function<QVariant(const Element&)>& elementValue)
{
    for (const SheetRow& row : band.sheetRows) {
        const auto it = m_targets.find(&row);
        if (it == m_targets.end())
            continue;
        Sheet& sheet = m_sheets[it->second.sheet];
        std::vector<QVariant> values(size_t(sheet.columns.size()));
        for (size_t i = 0; i < row.columns.size(); ++i) {
            const int at = it->second.columns[i];
            if (at < 0)
                continue;
            const SheetColumn& c = row.columns[i];
            QVariant v = c.constant;
            if (c.element) {
                v = elementValue(*c.element);
            } else if (c.pipeline) {
                const int r = c.pipeline->currentRow();
                if (r >= 0 && r < c.pipeline->recordCount())
                    v = c.pipeline->value(r, c.pipeline->fieldIndex(c.field));
            }
            values[size_t(at)] = cellValue(v, c.type);
        }
        sheet.rows.push_back(std::move(values));
        SheetRowStyle style;
        style.bold = row.bold;
        if (row.fillFrom && row.fillFrom->fill.isValid() && row.fillFrom->fill != QColor(Qt::white)
            && (!row.colourShownWith || row.colourShownWith->visible)) {
            style.fill = row.fillFrom->fill;
            style.text = row.textFrom ? row.textFrom->color : QColor();
        }
        sheet.styles.push_back(style);
    }
}

std::vector<size_t> SheetRecorder::mark() const
{
    std::vector<size_t> rows;
    for (const Sheet& s : m_sheets)
        rows.push_back(s.rows.size());
    return rows;
}

void SheetRecorder::rollback(const std::vector<size_t>& mark)
{
    for (size_t i = 0; i < mark.size() && i < m_sheets.size(); ++i) {
        m_sheets[i].rows.resize(mark[i]);
        m_sheets[i].styles.resize(mark[i]);
    }
}

} // namespace report
