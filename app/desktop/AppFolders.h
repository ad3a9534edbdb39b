#pragma once
#include <string>

#include "AppOptions.h"

namespace app {

// Checks the folders the command line names and points the file roots at
// them; creates the writable folder and the picture folders when missing.
// False with `*error` naming the folder and the cause: a mistyped folder
// stops the run with one line, instead of a line for every file not found.
bool applyFolders(const AppOptions& options, std::string* error);

}  // namespace app
