#pragma once
// The toolbar button of the forms and dialogs: flat, caption under the
// picture, bold navy "MS Sans Serif" 11 px, at least 65 x 26, and never
// taking the focus, so a click leaves the edited field where it was.

#include <QString>

class QToolButton;
class QWidget;

namespace widgets {

QToolButton* makeSpeedButton(QWidget* parent, const QString& name, const QString& caption,
                             const QString& hint = {});

} // namespace widgets
