#pragma once
#include <cstddef>
#include <string>

namespace eng {

// Writes `size` bytes to `temp`, syncs it, renames it over `path` and syncs
// the folder: after a crash at any point `path` holds the old bytes or the
// new ones, never a mix. On failure the temporary file is removed, `path` is
// untouched and `*error` says why.
bool writeFileAtomically(const std::string& path, const std::string& temp, const void* data, size_t size,
                         std::string* error);

}  // namespace eng
