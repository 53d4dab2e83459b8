#pragma once
// The tables a report yields beside its pages, for a spreadsheet: rows of
// typed values under named columns, filled by the bands that print them
// (Layout.h: Band::addSheetRow). Pure data, like the pages.

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace report {

// How a row stands out: bold, or in the colours a print-time rule gave it
// (invalid colours: as any row).
struct SheetRowStyle {
    bool bold = false;
    QColor fill;
    QColor text;
    bool isPlain() const { return !bold && !fill.isValid() && !text.isValid(); }
};

struct Sheet {
    QString name;
    QStringList columns;
    // One value per column: a number (double or integer), a QDate or
    // QDateTime, a text, or null for an empty cell.
    std::vector<std::vector<QVariant>> rows;
    // One per row.
    std::vector<SheetRowStyle> styles;
};

// The document properties of a workbook written from the sheets.
struct WorkbookProperties {
    QString title;
    QString subject;
    QString author;
    QString application;
    // Lines written above a sheet's table (what it covers), by sheet name;
    // the first in bold.
    QHash<QString, QStringList> headings;
};

} // namespace report
