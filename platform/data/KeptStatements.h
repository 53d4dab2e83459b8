#pragma once
// Statements a session keeps prepared to run again with other values (a
// report runs its chamber statements once per chamber), the most recently
// used last. An entry has its `text` and whether it is `busy` (running now).

#include <QString>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace data {

// The idle entry for `text`, moved last; else the one `make` gives, kept last,
// the oldest idle entry making room once `most` are kept.
template <typename Entry, typename Make>
Entry& keptOrMade(std::vector<std::unique_ptr<Entry>>& kept, std::size_t most, const QString& text, Make&& make)
{
    const auto same = std::find_if(kept.begin(), kept.end(), [&text](const auto& e) { return !e->busy && e->text == text; });
    if (same != kept.end()) {
        std::rotate(same, same + 1, kept.end());
        return *kept.back();
    }
    std::unique_ptr<Entry> fresh = make();
    if (kept.size() >= most) {
        const auto idle = std::find_if(kept.begin(), kept.end(), [](const auto& e) { return !e->busy; });
        if (idle != kept.end())
            kept.erase(idle);
    }
    kept.push_back(std::move(fresh));
    return *kept.back();
}

// Drops `entry` (one that failed or was cut short).
template <typename Entry>
void forgetKept(std::vector<std::unique_ptr<Entry>>& kept, const Entry* entry)
{
    kept.erase(std::remove_if(kept.begin(), kept.end(), [entry](const auto& e) { return e.get() == entry; }), kept.end());
}

} // namespace data
