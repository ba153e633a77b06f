/*
 * Lookups over the build-time tables: a binary search by path over the sorted asset list, and a
 * linear search for one page's inline-script hashes.
 */
#include "config/embedded_frontend.h"

#include <algorithm>

namespace tn::config {

const EmbeddedAsset* EmbeddedFrontend::find(std::string_view path) const
{
    // lower_bound is only correct because assets are sorted by path in byte order; the exact
    // comparison afterwards rejects the nearest larger path.
    auto it = std::lower_bound(assets.begin(), assets.end(), path,
        [](const EmbeddedAsset& asset, std::string_view key) { return asset.path < key; });
    if (it == assets.end() || it->path != path)
        return nullptr;
    return &*it;
}

std::span<const std::string_view> EmbeddedFrontend::inline_hashes_of(std::string_view page) const
{
    for (const PageScriptHashes& entry : inline_hashes) {
        if (entry.page == page)
            return entry.hashes;
    }
    return {};
}

} // namespace tn::config
