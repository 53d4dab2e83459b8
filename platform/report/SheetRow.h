#pragma once
// What a band writes into a sheet of the document each time it prints: one
// row of values taken from pipelines' fields, from elements (a calculated
// total as it stands, a label) or fixed, typed for a spreadsheet. A layout
// declares them on its bands (Band::addSheetRow); the generator fills the
// document's sheets (Sheet.h). Rows of one sheet from several bands meet in
// columns of the same header.

#include <QString>
#include <QVariant>
#include <vector>

namespace report {

class Element;
class Pipeline;

enum class CellType { Auto, Text, Number, Date };

struct SheetColumn {
    QString header;
    Pipeline* pipeline = nullptr;       // a field of this pipeline,
    QString field;
    const Element* element = nullptr;   // or this element's value as it prints,
    QVariant constant;                  // or a fixed value
    CellType type = CellType::Auto;
    // The column exists only when this element (an option's region) is
    // visible as the generation starts; null: always.
    const Element* shownWith = nullptr;
};

class SheetRow {
public:
    explicit SheetRow(QString sheet) : sheet(std::move(sheet)) {}

    QString sheet;
    std::vector<SheetColumn> columns;
    bool bold = false;
    // The row takes these elements' fill and text colour as they print,
    // unless the fill is white or none (a print-time rule's mark), while
    // `colourShownWith` (an option's region) is visible.
    const Element* fillFrom = nullptr;
    const Element* textFrom = nullptr;
    const Element* colourShownWith = nullptr;

    SheetRow& field(const QString& header, Pipeline* pipeline, const QString& field, CellType type = CellType::Auto);
    SheetRow& element(const QString& header, const Element& element, CellType type = CellType::Auto);
    SheetRow& constant(const QString& header, const QVariant& value);
    // The column added last exists only while `element` is visible.
    SheetRow& shownWith(const Element& element);
    SheetRow& inBold();
    SheetRow& colouredLike(const Element& fill, const Element& text, const Element* shownWith = nullptr);
};

// A value as the cell keeps it: numbers as doubles, dates as QDate or
// QDateTime, the rest as text; null and empty text as null.
QVariant cellValue(const QVariant& value, CellType type);

} // namespace report
