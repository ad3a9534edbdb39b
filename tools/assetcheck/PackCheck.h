#pragma once
#include <string>
#include <vector>

namespace assetcheck {

// One broken promise: which file, which rule, and what was found.
struct Problem {
    std::string file;
    std::string rule;
    std::string detail;
};

struct CheckReport {
    std::vector<Problem> problems;
    std::vector<std::string> notes;  // worth a look, not a failure (an override file the pack does not know)
    size_t checked = 0;
};

// Checks every file that the pack's manifest.txt lists, taking each from the
// override folder when it is there (as the game does) and from the pack
// otherwise, against the rules the manifest gives it.
CheckReport checkPack(const std::string& packFolder, const std::string& overrideFolder);

}  // namespace assetcheck
