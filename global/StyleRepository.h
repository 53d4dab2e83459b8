#pragma once
// The grid style repository as plain data: colour and font sets, and the two
// style sheets that map grid elements onto them. Offered to forms with grids.

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

struct TcxStyle {
    QString name;          // "cxStyle2"
    QColor color;          // background
    QColor textColor;      // invalid: the window's text colour
    QString fontName;
    int fontHeightPx = 11;
    bool bold = false;
};

struct TcxStyleSheet {
    QString name;                       // "Default"
    QString caption;                    // "Windows Standard"
    bool builtIn = true;
    QMap<QString, QString> elements;    // grid element -> style name
};

struct TcxStyleRepository {
    QList<TcxStyle> styles;
    TcxStyleSheet Default;
    TcxStyleSheet Default2;

    const TcxStyle* style(const QString& name) const;
    // The style of a grid element in a sheet (nullptr when the sheet has none).
    const TcxStyle* styleFor(const TcxStyleSheet& sheet, const QString& element) const;

    static TcxStyleRepository standard();
};
