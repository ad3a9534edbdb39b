// assetcheck: checks a resource pack, with an artist's override folder laid
// over it, against the rules of the pack's manifest.
//   assetcheck --pack <folder> [--override <folder>]
// Prints one line per problem ("<file>: <rule>: <what is wrong>") and exits
// non-zero when there is any.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PackCheck.h"

namespace {

const char* const kUsage =
    "usage: assetcheck --pack DIR [--override DIR]\n"
    "Checks a resource pack, with an artist's override folder laid over it, against the rules of the\n"
    "pack's manifest.txt: names every missing file and every rule a replacement breaks, one line each\n"
    "(\"<file>: <rule>: <what is wrong>\"), and exits 1 when there is any.\n"
    "  --pack DIR       the resource pack (build/resources after a build)\n"
    "  --override DIR   the artist's folder of replacements, same names as in the pack\n"
    "  --help           this text\n"
    "example: assetcheck --pack build/resources --override ~/art/pelmora\n";

}  // namespace

int main(int argc, char** argv) {
    std::string pack, overrideFolder;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if ((arg == "--pack" || arg == "--override") && i + 1 < argc) {
            (arg == "--pack" ? pack : overrideFolder) = argv[++i];
        } else {
            std::fprintf(stderr, "assetcheck: %s %s\n%s", arg.c_str(),
                         arg == "--pack" || arg == "--override" ? "needs a folder" : "is not an option", kUsage);
            return 2;
        }
    }
    if (pack.empty()) {
        std::fprintf(stderr, "assetcheck: no --pack DIR given\n%s", kUsage);
        return 2;
    }
    assetcheck::CheckReport report = assetcheck::checkPack(pack, overrideFolder);
    for (const auto& p : report.problems) std::printf("%s: %s: %s\n", p.file.c_str(), p.rule.c_str(), p.detail.c_str());
    for (const auto& note : report.notes) std::printf("note: %s\n", note.c_str());
    std::printf("assetcheck: %zu files checked, %zu problems\n", report.checked, report.problems.size());
    return report.problems.empty() ? 0 : 1;
}
