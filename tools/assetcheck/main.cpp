// assetcheck: checks a resource pack, with an artist's override folder laid
// over it, against the rules of the pack's manifest.
//   assetcheck --pack <folder> [--override <folder>] [--sheet <out.png>]
// Prints one line per problem ("<file>: <rule>: <what is wrong>") and exits
// non-zero when there is any. --sheet also draws every picture on one page.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ContactSheet.h"
#include "PackCheck.h"

namespace {

const char* const kUsage =
    "usage: assetcheck --pack DIR [--override DIR] [--sheet OUT.png]\n"
    "Checks a resource pack, with an artist's override folder laid over it, against the rules of the\n"
    "pack's manifest.txt: names every missing file and every rule a replacement breaks, one line each\n"
    "(\"<file>: <rule>: <what is wrong>\"), and exits 1 when there is any.\n"
    "  --pack DIR       the resource pack (build/resources after a build)\n"
    "  --override DIR   the artist's folder of replacements, same names as in the pack\n"
    "  --sheet OUT.png  also draw every picture of the pack on one page with its name\n"
    "  --help           this text\n"
    "example: assetcheck --pack build/resources --override ~/art/pelmora --sheet sheet.png\n";

// False comes back only when no sheet was written. Pictures that could not be read are counted in
// the printed line and leave the result true.
bool drawSheet(const std::string& pack, const std::string& overrideFolder, const std::string& out) {
    assetcheck::SheetResult sheet = assetcheck::drawContactSheet(pack, overrideFolder, out);
    if (!sheet.written) {
        std::fprintf(stderr, "assetcheck: %s\n", sheet.error.c_str());
        return false;
    }
    std::printf("assetcheck: drew %zu pictures on %s (%zu unreadable)\n", sheet.pictures, out.c_str(), sheet.missing);
    return true;
}

}  // namespace

// The exit code is 0 for a pack without problems or for --help, 1 for problems or a sheet that was
// not written, and 2 for a bad command line.
int main(int argc, char** argv) {
    std::string pack, overrideFolder, sheet;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // The next argument is taken as the value without looking at it, so "--pack --sheet" makes
        // "--sheet" the pack folder. When an option is repeated, the last value wins.
        if ((arg == "--pack" || arg == "--override") && i + 1 < argc) {
            (arg == "--pack" ? pack : overrideFolder) = argv[++i];
        } else if (arg == "--sheet" && i + 1 < argc) {
            sheet = argv[++i];
        } else {
            // A known option gets here only as the last argument, with no value after it, which is
            // why the message has two endings.
            std::fprintf(stderr, "assetcheck: %s %s\n%s", arg.c_str(),
                         arg == "--pack" || arg == "--override" || arg == "--sheet" ? "needs a value" : "is not an option", kUsage);
            return 2;
        }
    }
    if (pack.empty()) {
        std::fprintf(stderr, "assetcheck: no --pack DIR given\n%s", kUsage);
        return 2;
    }
    // The sheet comes before the check, so when it cannot be written the run ends without a
    // report.
    if (!sheet.empty() && !drawSheet(pack, overrideFolder, sheet)) return 1;
    assetcheck::CheckReport report = assetcheck::checkPack(pack, overrideFolder);
    for (const auto& p : report.problems) std::printf("%s: %s: %s\n", p.file.c_str(), p.rule.c_str(), p.detail.c_str());
    for (const auto& note : report.notes) std::printf("note: %s\n", note.c_str());
    std::printf("assetcheck: %zu files checked, %zu problems\n", report.checked, report.problems.size());
    // Notes are printed but do not count here: a report with notes and no problems still exits
    // with 0.
    return report.problems.empty() ? 0 : 1;
}
