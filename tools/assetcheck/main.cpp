// assetcheck: checks a resource pack, with an artist's override folder laid
// over it, against the rules of the pack's manifest.
//   assetcheck --pack <folder> [--override <folder>]
// Prints one line per problem ("<file>: <rule>: <what is wrong>") and exits
// non-zero when there is any.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PackCheck.h"

int main(int argc, char** argv) {
    std::string pack, overrideFolder;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--pack" || arg == "--override") && i + 1 < argc) {
            (arg == "--pack" ? pack : overrideFolder) = argv[++i];
        } else {
            std::fprintf(stderr, "usage: assetcheck --pack <folder> [--override <folder>]\n");
            return 2;
        }
    }
    if (pack.empty()) {
        std::fprintf(stderr, "usage: assetcheck --pack <folder> [--override <folder>]\n");
        return 2;
    }
    assetcheck::CheckReport report = assetcheck::checkPack(pack, overrideFolder);
    for (const auto& p : report.problems) std::printf("%s: %s: %s\n", p.file.c_str(), p.rule.c_str(), p.detail.c_str());
    for (const auto& note : report.notes) std::printf("note: %s\n", note.c_str());
    std::printf("assetcheck: %zu files checked, %zu problems\n", report.checked, report.problems.size());
    return report.problems.empty() ? 0 : 1;
}
