#pragma once
#include <cstddef>
#include <string>

namespace eng {

// Text from a file made fit for a log line: bytes outside printable ASCII
// (and the backslash and quote) written as \xNN, at most `maxChars`
// characters of it, "..." marking the rest. A damaged file can hold
// anything, and a log line must stay one short readable line.
std::string printableText(const std::string& text, size_t maxChars = 40);

}  // namespace eng
