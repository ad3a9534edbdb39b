#pragma once
#include <cstddef>
#include <string>

namespace eng {

// Writes `size` bytes to `temp`, syncs it, renames it over `path` and syncs
// the folder: after a crash at any point `path` holds the old bytes or the
// new ones, never a mix. On failure the temporary file is removed, `path` is
// untouched and `*error` says why. Without `sync` (files that can be made
// again, such as a build's output) a reader still never sees half a file,
// but a crash may lose the new bytes.
bool writeFileAtomically(const std::string& path, const std::string& temp, const void* data, size_t size,
                         std::string* error, bool sync = true);

}  // namespace eng
