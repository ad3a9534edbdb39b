// The settings file: read, written back, read again. The second read must
// give what the first one held, kept key for key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "support/FuzzSupport.h"

namespace {

// Marks the store changed without changing it, so flush() writes what was read.
constexpr const char* kTouchKey = "\x01fuzz-touch";

std::string readAll(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
        std::fclose(file);
    }
    return text;
}

std::string flushedText(eng::SettingsStore* store, const std::string& folder) {
    store->setIntegerForKey(kTouchKey, 1);
    store->deleteValueForKey(kTouchKey);
    if (!store->flush()) std::abort();  // the scratch folder is ours: writing must work
    return readAll(folder + eng::SettingsStore::kFileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::quietLogs();
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    if (input.find(kTouchKey) != std::string::npos) return 0;
    const std::string folder = fuzz::scratchFolder() + "settings/";
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->removeDirectory(folder);
    files->createDirectory(folder);
    fuzz::writeScratchFile("settings/settings.json", bytes, size);

    eng::SettingsStore first;
    first.openAt(folder);
    const std::string once = flushedText(&first, folder);
    eng::SettingsStore second;
    second.openAt(folder);
    const std::string twice = flushedText(&second, folder);
    if (once != twice) {
        std::fprintf(stderr, "settings changed on a round trip:\n%s\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
    return 0;
}
