#pragma once
// The rules of the form's three value lists (one value per memo line) and of
// the anomaly codes the legends are built from. Pure functions.

#include <QList>
#include <QString>
#include <QStringList>

namespace camara {

// The memo's lines that count as values, top to bottom, untrimmed: only line
// breaks separate values, and a line blank after trimming is skipped.
QStringList linhasDaLista(const QString& textoMemo);

// The strict whole-number conversion of a list line: leading blanks are
// tolerated, anything else outside a 32-bit signed number (trailing blanks
// included) raises app::Error "'<line>' is not a valid integer value".
qint32 inteiroEstrito(const QString& linha);

// The header text of a list: its values joined by ", ", or "<Todas>".
QString textoDoFiltro(const QStringList& valores);

// Anomaly codes of one summary text: pieces between commas and blanks that
// convert to whole numbers; the others are left out.
QList<qint32> codigosDeAnomalia(const QString& anomalias);

} // namespace camara
