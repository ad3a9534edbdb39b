/*
 * Puts files into the output folder, records each with its rules, and uses the previous manifest
 * to clear out what is no longer made. Calls to write, list and keepPrevious must all be over
 * before finish, which deletes previously listed files that have no entry now and reads the
 * entries without the lock.
 */
#include "Pack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "SourceText.h"
#include "engine/platform/AtomicFile.h"

namespace assetgen {

bool makeParentFolders(const std::string& path) {
    // Starting at 1 skips the slash of an absolute path. For "a/b/c.png" this makes "a" and then
    // "a/b"; the last part is taken as the file.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "assetgen: cannot create folder %s: %s\n", folder.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    if (!makeParentFolders(path)) return false;
    // The process id keeps two runs that write the same file from sharing a temporary name.
    const std::string temp = path + ".part" + std::to_string(getpid());
    std::string error;
    // The pack can always be made again: no syncing, which would slow a build.
    if (!eng::writeFileAtomically(path, temp, bytes.data(), bytes.size(), &error, /*sync=*/false)) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool Pack::write(const std::string& name, const std::string& bytes, const std::string& rules) {
    std::string path = pathOf(name);
    std::string old;
    bool ok = true;
    // Unchanged files keep their time, so nothing downstream rebuilds for nothing.
    if (!readFile(path, &old) || old != bytes) ok = writeFileAtomically(path, bytes);
    // Listed even when the write failed, so the caller has to act on a false result.
    list(name, rules);
    return ok;
}

void Pack::list(const std::string& name, const std::string& rules) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[name] = rules;
}

bool Pack::isListed(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.count(name) != 0;
}

void Pack::keepPrevious(const std::string& folder) {
    std::string previous;
    // Without an earlier manifest there is nothing to keep. Below, folder is compared as a plain
    // text prefix of the line.
    if (!readFile(pathOf("manifest.txt"), &previous)) return;
    std::istringstream in(previous);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.compare(0, folder.size(), folder) != 0) continue;
        size_t space = line.find(' ');
        std::string name = line.substr(0, space);
        if (access(pathOf(name).c_str(), F_OK) == 0) list(name, space == std::string::npos ? "" : line.substr(space + 1));
    }
}

bool Pack::finish() {
    std::string manifestPath = pathOf("manifest.txt");
    std::string previous;
    if (readFile(manifestPath, &previous)) {
        std::istringstream in(previous);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::string name = line.substr(0, line.find(' '));
            // A name with ".." could lead out of the pack folder, so it is never deleted.
            if (!entries_.count(name) && name.find("..") == std::string::npos) unlink(pathOf(name).c_str());
        }
    }
    std::string text =
        "# Every file of the resource pack, with the rules a replacement must keep.\n"
        "# Made by assetgen; checked by assetcheck. Format: <file> <kind> [rule...]\n";
    // The map is sorted by name, so the same files and rules give the same text in whatever order
    // they were added.
    for (const auto& [name, rules] : entries_) text += name + " " + rules + "\n";
    std::string old;
    if (readFile(manifestPath, &old) && old == text) return true;
    return writeFileAtomically(manifestPath, text);
}

}  // namespace assetgen
