#pragma once
// Lays a Layout out into a Document: walks the pipelines, runs the band
// events, breaks pages and columns, and fills "page n of m" once the last page
// is known (one layout pass).

#include "Layout.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace report {

class Generator {
public:
    Generator(Layout& layout, Document& document);
    ~Generator();

    // Called with the index of each page once nothing can move it any more.
    std::function<void(int page)> onPagePublished;
    // Called before each band is laid out; an exception thrown here ends the
    // run like one from an event (how a generation is cancelled).
    std::function<void()> beforeBand;
    // Fill the document's sheets from the bands' sheet rows.
    bool recordSheets = false;
    // The print date and time shown by the system variable; now by default.
    QDateTime printDateTime = QDateTime::currentDateTime();

    // Runs the whole report. An exception from an event ends it and passes on.
    void run();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
