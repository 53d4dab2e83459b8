#pragma once
// The module's application object. A host that is itself a Qt program keeps
// its own; otherwise the module creates one and destroys it at unload.

class QApplication;

namespace app {

// Returns the process's application object, creating it when there is none.
QApplication* ensureApplication();

// True when the module created the application object (the host has none).
bool ownsApplication();

// Destroys every remaining top-level widget and, when the module created it,
// the application object. Runs at unload.
void releaseApplication();

} // namespace app
