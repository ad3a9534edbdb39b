#pragma once
#include <string>

namespace assetgen {

// Renders a *.tune file (tempo, bars, instruments and their notes bar by
// bar) into 16-bit mono 44.1 kHz WAV bytes. The length is exactly the bars
// asked for and any tail that rings past the end wraps to the start, so the
// file loops without a seam. Fails with SourceError naming file and line.
// With synthesize false it only checks the file and returns "".
std::string renderTune(const std::string& path, bool synthesize = true);

}  // namespace assetgen
