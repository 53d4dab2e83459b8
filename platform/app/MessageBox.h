#pragma once
// Modal message boxes with a single OK button and Portuguese captions.

#include <QString>

class QWidget;

namespace app {

void showInformation(const QString& text, QWidget* parent = nullptr);
void showWarning(const QString& text, QWidget* parent = nullptr);
void showError(const QString& text, QWidget* parent = nullptr);

QString informationCaption();   // "Informação"
QString warningCaption();       // "Atenção"
QString errorCaption();         // "Erro"

} // namespace app
