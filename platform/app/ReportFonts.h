#pragma once
// The report's faces, carried inside the module: Liberation Sans, with the
// metrics of Arial, the face the report's layout names.

namespace app {

// Registers the faces with the application's font database and lets them
// stand for "Arial" where the system has no Arial. Needs the application
// object; runs once.
void registerReportFonts();

} // namespace app
