#include "global/StyleRepository.h"

namespace {
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0, 0, 0);
const QColor kEven(0xF1, 0xF0, 0xED);
const QColor kNavy(0x0A, 0x24, 0x6A);
const QColor kFace(0xD4, 0xD0, 0xC8);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kDesktop(0x3A, 0x6E, 0xA5);
const QColor kHeader(0xDE, 0xDE, 0xBC);

TcxStyle verdana(const char* name, QColor bg, QColor fg) { return {QString::fromLatin1(name), bg, fg, QStringLiteral("Verdana"), 11, false}; }
TcxStyle tahoma(const char* name, QColor bg, QColor fg, bool bold = false) { return {QString::fromLatin1(name), bg, fg, QStringLiteral("Tahoma"), 13, bold}; }
}

const TcxStyle* TcxStyleRepository::style(const QString& name) const
{
    for (const TcxStyle& s : styles)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const TcxStyle* TcxStyleRepository::styleFor(const TcxStyleSheet& sheet, const QString& element) const
{
    const auto it = sheet.elements.constFind(element);
    return it == sheet.elements.constEnd() ? nullptr : style(*it);
}

TcxStyleRepository TcxStyleRepository::standard()
{
    TcxStyleRepository r;
    r.styles = {
        verdana("cxStyle2", kWhite, kBlack),
        verdana("cxStyle3", kEven, kBlack),
        verdana("cxStyle4", kWhite, kBlack),
        verdana("cxStyle5", kFace, kBlack),
        verdana("cxStyle6", kGrey, kFace),
        verdana("cxStyle7", kDesktop, kWhite),
        verdana("cxStyle8", kHeader, QColor()),
        verdana("cxStyle9", kNavy, kWhite),
        verdana("cxStyle10", kFace, kBlack),
        verdana("cxStyle11", kWhite, kNavy),
        verdana("cxStyle12", kNavy, kWhite),
        tahoma("cxStyle13", kFace, kBlack),
        tahoma("cxStyle14", kWhite, kBlack),
        tahoma("cxStyle15", kEven, kBlack),
        tahoma("cxStyle16", kFace, kBlack, true),
        tahoma("cxStyle17", kNavy, kWhite),
        tahoma("cxStyle18", kHeader, QColor(), true),
        tahoma("cxStyle19", kDesktop, kWhite),
        tahoma("cxStyle20", kGrey, kFace),
        tahoma("cxStyle21", kWhite, kNavy),
        tahoma("cxStyle22", kNavy, kWhite, true),
        verdana("cxStyle23", kWhite, kBlack),
        tahoma("cxStyle1", kFace, kBlack, true),
    };
    const QMap<QString, QString> common{
        {QStringLiteral("Content"), QStringLiteral("cxStyle2")},
        {QStringLiteral("ContentEven"), QStringLiteral("cxStyle3")},
        {QStringLiteral("ContentOdd"), QStringLiteral("cxStyle4")},
        {QStringLiteral("Inactive"), QStringLiteral("cxStyle9")},
        {QStringLiteral("Selection"), QStringLiteral("cxStyle12")},
        {QStringLiteral("Footer"), QStringLiteral("cxStyle5")},
        {QStringLiteral("Group"), QStringLiteral("cxStyle6")},
        {QStringLiteral("GroupByBox"), QStringLiteral("cxStyle7")},
        {QStringLiteral("Header"), QStringLiteral("cxStyle8")},
        {QStringLiteral("Indicator"), QStringLiteral("cxStyle10")},
        {QStringLiteral("Preview"), QStringLiteral("cxStyle11")},
    };
    r.Default = {QStringLiteral("Default"), QStringLiteral("Windows Standard"), true, common};
    r.Default2 = {QStringLiteral("Default2"), QStringLiteral("Windows Standard"), true, common};
    r.Default2.elements.insert(QStringLiteral("BandHeader"), QStringLiteral("cxStyle13"));
    return r;
}
