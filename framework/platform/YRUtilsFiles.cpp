// File and folder access on top of the engine's file utilities.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "framework/platform/YRUtils.h"

// Checks, copies, deletes and lists files, and creates folders below the writable path. Listing
// takes one of two routes: paths starting with /data/data/ go through the file utilities, while
// other folders are listed by a device call that answers with one bar-separated string. Both
// routes append full paths to the caller's vector, and no state is kept between calls.
bool YRUtils::fileExists(const std::string& name) {
    return eng::FileUtils::getInstance()->isFileExist(name);
}

std::string YRUtils::getWritableFolderPath(const char* sub) {
    const std::string root = eng::FileUtils::getInstance()->getWritablePath();
    if (!sub || !*sub) return root;
    std::string path = root;
    // Create each missing level; a failure shows later, when a write fails.
    std::vector<std::string> levels;
    split(sub, "/", levels);
    for (const std::string& level : levels) {
        if (level.empty()) continue;
        // No slash is put before the first level, so the root has to end with one. "a/b" creates
        // root + "a/" and then root + "a/b/".
        path += level + "/";
        mkdir(path.c_str(), 0755);
    }
    return path;
}

// std::remove gives 0 on success and a nonzero value on failure.
int YRUtils::deleteFile(const std::string& path) { return std::remove(path.c_str()); }

bool YRUtils::copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        // Leave the target alone: an empty copy would look like a real file.
        eng::logWarn("YRUtils", "%s: %s %s", "copyFile", "cannot read", from.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    // A target that failed to open also fails this write, so one test covers both cases.
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        eng::logWarn("YRUtils", "%s: %s %s", "copyFile", "cannot write", to.c_str());
        return false;
    }
    return true;
}

void YRUtils::getFolderFiles(const std::string& folder, std::vector<std::string>& out,
                             const std::string& suffix, int sortMode) {
    if (!startWith(folder, "/data/data/")) {
        // A folder packaged with the game: the device layer lists it.
        const std::string request = folder + "|" + suffix;
        const std::string answer = callaction_retstr(28, request.c_str());
        size_t start = 0;
        // A name counts only when a bar closes it: "a.png|b.png|" gives two entries, and text
        // after the last bar is dropped.
        for (size_t bar = answer.find('|'); bar != std::string::npos;
             start = bar + 1, bar = answer.find('|', start)) {
            out.push_back(folder + "/" + answer.substr(start, bar - start));
        }
    } else {
        eng::FileUtils* files = eng::FileUtils::getInstance();
        for (const std::string& name : files->listFiles(folder)) {
            if (name.size() < suffix.size() || !endWith(name, suffix)) continue;
            out.push_back(folder + "/" + name);
        }
    }
    // Sorting covers the whole vector, including entries the caller had in it before. Mode 2 flips
    // the current order without sorting first.
    if (sortMode == 1) std::sort(out.begin(), out.end());
    if (sortMode == 2) std::reverse(out.begin(), out.end());
}
