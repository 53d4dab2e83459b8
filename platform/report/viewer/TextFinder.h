#pragma once
// Finds a text across every page of a document, ignoring case and accents
// ("camara" finds "Câmara"). Hits come in reading order: page, top, left.

#include "platform/report/PageModel.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace report {

struct TextHit {
    int page = 0;       // 0-based
    int item = 0;       // index of the text primitive on its page
    QRectF rect;        // mm
};

class TextFinder {
public:
    static std::vector<TextHit> findAll(const Document& document, const QString& needle);
    // Folds case and strips accents, so that comparisons match what users type.
    static QString fold(const QString& text);
};

} // namespace report
