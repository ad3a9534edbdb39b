#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Empty when a WAV or MP3 file is whole as far as its own headers tell, else
// how it is cut short. The decoder plays a cut-off file to where it ends and
// says nothing, so the engine asks this first. Other formats pass.
std::string soundFileCutShort(const std::vector<uint8_t>& bytes);

}  // namespace eng
