// scramble: copies a resource pack with every file scrambled.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "framework/platform/QVDecryptFileUtils.h"

namespace fs = std::filesystem;

namespace {

// Walks a folder tree, passes each regular file through one key table and writes the result at the
// same relative path below another folder. Afterwards it puts a known text through the same table
// and stores it as the check file. main does this in a fixed order: arguments, tests on the
// folders, copying, check file. A failed copy ends the run at once and leaves the files written so
// far in place.
const char* const kUsage =
    "usage: scramble [--key KEY] IN_DIR OUT_DIR\n"
    "Copies the resource pack IN_DIR to OUT_DIR with every file scrambled, and\n"
    "adds scrambled.check, with which the game tells a wrong key at start-up.\n"
    "Play it with: pelmora --scrambled --resources OUT_DIR\n"
    "  --key KEY   the key (default: PELMORA_RESOURCE_KEY, else the game's own)\n"
    "  --help      this text\n"
    "example: scramble build/resources /tmp/scrambled-pack\n";

// Holds the whole file in memory and replaces what the vector had. An empty file is a success with
// no bytes.
bool readAll(const fs::path& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Truncating matters when the target exists from an earlier run, as a longer old file would
// otherwise keep its tail. A failed open needs no test of its own: the stream stays failed, the
// write does nothing and the result is false.
bool writeAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    // Read before the arguments, so that a --key replaces it; with several, the last one counts.
    std::string key = QVDecryptFileUtils::keyFromSettings();
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--key") {
            if (i + 1 >= argc || !*argv[i + 1]) {
                std::fprintf(stderr, "scramble: --key needs a key that is not empty\n%s", kUsage);
                return 2;
            }
            key = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "scramble: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            folders.push_back(arg);
        }
    }
    if (folders.size() != 2) {
        std::fprintf(stderr, "scramble: name the pack folder and the output folder\n%s", kUsage);
        return 2;
    }
    const fs::path in = folders[0], out = folders[1];
    std::error_code error;
    if (!fs::is_directory(in, error)) {
        std::fprintf(stderr, "scramble: %s is not a folder\n", in.c_str());
        return 1;
    }
    // Compares the folders themselves and not their spelling, so a link or a path like
    // pack/../pack is caught too. Writing into the pack would overwrite the files being read.
    if (fs::equivalent(in, out, error)) {
        std::fprintf(stderr, "scramble: the output folder must not be the pack itself\n");
        return 1;
    }
    // equivalent() may report an error when the output folder does not exist yet. That is no
    // failure here, since the copying creates it.
    error.clear();
    const QVDecryptFileUtils::KeyTable table = QVDecryptFileUtils::makeKeyTable(key);
    int files = 0;
    for (auto it = fs::recursive_directory_iterator(in, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Folders get no copy of their own: they appear when a file inside them is written, so an
        // empty one is left out.
        if (!it->is_regular_file()) continue;
        // With IN_DIR pack and OUT_DIR out, pack/a/b.png becomes out/a/b.png.
        const fs::path target = out / fs::relative(it->path(), in);
        std::vector<uint8_t> bytes;
        fs::create_directories(target.parent_path(), error);
        if (error || !readAll(it->path(), &bytes) || !writeAll(target, QVDecryptFileUtils::scrambled(bytes, table))) {
            std::fprintf(stderr, "scramble: cannot copy %s to %s\n", it->path().c_str(), target.c_str());
            return 1;
        }
        ++files;
    }
    // The loop ends both at the last entry and on a failed step of the walk; this tells the two
    // apart.
    if (error) {
        std::fprintf(stderr, "scramble: cannot read %s: %s\n", in.c_str(), error.message().c_str());
        return 1;
    }
    const std::string check = QVDecryptFileUtils::kKeyCheckText;
    // Needed for a pack without files, where the loop has created nothing. If it fails, the write
    // below fails and reports it.
    fs::create_directories(out, error);
    // Written last, so it replaces a file of the same name copied from the pack. It is not part of
    // the printed count.
    if (!writeAll(out / QVDecryptFileUtils::kKeyCheckFile,
                  QVDecryptFileUtils::scrambled(std::vector<uint8_t>(check.begin(), check.end()), table))) {
        std::fprintf(stderr, "scramble: cannot write %s\n", (out / QVDecryptFileUtils::kKeyCheckFile).c_str());
        return 1;
    }
    std::printf("scramble: %d files into %s\n", files, out.c_str());
    return 0;
}
