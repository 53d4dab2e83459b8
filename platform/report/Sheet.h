#pragma once
// The tables a report yields beside its pages, for a spreadsheet: rows of
// typed values under named columns, filled by the bands that print them
// (Layout.h: Band::addSheetRow). Pure data, like the pages.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace report {

struct Sheet {
    QString name;
    QStringList columns;
    // One value per column: a number (double or integer), a QDate or
    // QDateTime, a text, or null for an empty cell.
    std::vector<std::vector<QVariant>> rows;
};

// The document properties of a workbook written from the sheets.
struct WorkbookProperties {
    QString title;
    QString subject;
    QString author;
    QString application;
};

} // namespace report
