#include "TextFinder.h"

#include <algorithm>

namespace report {

QString TextFinder::fold(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += c.toCaseFolded();
    }
    return out;
}

std::vector<TextHit> TextFinder::findAll(const Document& document, const QString& needle)
{
    std::vector<TextHit> hits;
    const QString key = fold(needle.trimmed());
    if (key.isEmpty())
        return hits;
    for (int p = 0; p < document.pageCount(); ++p) {
        const Page& page = document.page(p);
        const size_t first = hits.size();
        for (size_t i = 0; i < page.items.size(); ++i) {
            const Primitive& item = page.items[i];
            if (item.kind() != PrimitiveKind::Text || item.text.isEmpty())
                continue;
            if (!fold(item.text).contains(key))
                continue;
            hits.push_back(TextHit{p, int(i), item.rect});
        }
        std::stable_sort(hits.begin() + long(first), hits.end(), [](const TextHit& a, const TextHit& b) {
            if (a.rect.top() != b.rect.top())
                return a.rect.top() < b.rect.top();
            return a.rect.left() < b.rect.left();
        });
    }
    return hits;
}

} // namespace report
