#pragma once
// Where the module finds itself and its Qt on each platform.

#include <QString>

namespace app {

// Folder of the file this code was loaded from (the module's library, or the
// executable it is linked into).
QString moduleDirectory();

// Before the module creates its application object. Windows: Qt's plugins
// live in plugins/ beside the DLL, not beside the host's executable, and a
// missing platform plugin would end the host's process inside Qt, so its
// absence is an app::Error naming the file. Linux: Qt's own installation.
void prepareQtPlugins();

// Whether a report may read ahead on a second session in a worker thread.
// Windows: not yet; under Wine the host's process never ends after such a
// thread ran (its exit waits on something nobody signals), so the report
// reads on its one session there, as with a one-session user profile.
bool readAheadOnSecondSession();

} // namespace app
