#pragma once
#include <cstddef>

namespace eng {

// Deepest nesting any of our JSON readers accepts. Parsing and walking a tree
// recurse once a level, so a hostile file of a few hundred thousand brackets
// would overflow the stack; real files stay under twenty levels.
constexpr int kMaxJsonDepth = 256;

// The deepest array/object nesting in `text`, strings skipped. A scan of the
// raw bytes, so it is safe on any input, well-formed or not.
int jsonNestingDepth(const char* text, size_t size);

}  // namespace eng
