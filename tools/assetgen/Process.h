#pragma once
#include <string>
#include <vector>

namespace assetgen {

// Runs a program found on PATH with this argument vector (never through a
// shell, so texts are passed as they are); its output goes to logPath.
// Returns the exit status, or -1 when it could not be started or was killed.
int runProgram(const std::vector<std::string>& args, const std::string& logPath);

}  // namespace assetgen
