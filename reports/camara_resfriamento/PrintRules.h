#pragma once
// The print-time rules of ppRel. Each sets what it governs on every call,
// so every generation (preview, print, PDF) prints the same.

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace camara {

struct ReportElements;

// Colours of a carcass row's "Conforme Para" cell: red with white text for a
// side sent to grease rendering, white with black text otherwise.
struct StatusColours {
    QColor fill;
    QColor text;
};
StatusColours statusColours(const QVariant& graxaria);
void applyStatusColours(const ReportElements& e, const QVariant& graxaria);

// A chamber's carcass grid prints once per section, with its first main
// row: a chamber with lots of two dates, or two opening records, has several.
bool isFirstRowOfChamber(const QVariant& previousChamber, const QVariant& chamber, int row);

// Footer's "Emissão:" and print date-time, shown on the company's choice.
void applyEmissionDate(const ReportElements& e, bool imprimiDataEmissao);

// The six regions of the "Conforme Para" option, and the signature block.
void applyConformePara(const ReportElements& e, bool visible);
void applySignatures(const ReportElements& e, bool visible);

// Header texts of the destination and lot lists.
void applyFilterTexts(const ReportElements& e, const QString& destinos, const QString& lotes);

// The line over a chamber's further pages: which chamber's grid goes on.
// CAMARA reads "<number> - <description>" already.
void applyContinuation(const ReportElements& e, const QVariant& camara);

// The logo, loaded at most once per report (the image's tag marks the try,
// a failed one included); any failure leaves the area blank.
void loadLogoOnce(const ReportElements& e, const std::function<std::unique_ptr<QImage>()>& load);

} // namespace camara
