#pragma once
// The module's language: Brazilian Portuguese for Qt's own texts (file and
// print dialogs) and the locale of the date widgets.

#include <QLocale>

namespace app {

// The locale of the module's date widgets (month and day names, weeks from Sunday).
QLocale moduleLocale();

// Installs Qt's Brazilian Portuguese translations when the module owns the
// application object. A host that is itself a Qt program keeps its own
// language: its translators and texts are its own.
void installModuleTranslations();

// Removes what installModuleTranslations installed (before the application goes).
void removeModuleTranslations();

} // namespace app
