/*
 * Resolves file names against an ordered list of root folders and does the program's reading,
 * writing and listing on top of that. Reads go through fullPathForFilename, which remembers hits
 * in cache_, and then through the current DataReader; relative write targets go to the writable
 * folder by way of writablePathFor. mutex_ guards roots_, reader_ and cache_, and is held only for
 * short copies or changes, not during searches or file reads. Whatever can change which file a
 * name finds has to clear cache_.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "engine/base/Log.h"
#include "engine/platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

constexpr const char* kTag = "files";

// Roots end in a slash so that root + name is a path. An empty folder stays empty, meaning "no
// such root"; adding a slash would make it the file system's root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Relative roots are taken against the working directory once, when set, so a
// later chdir does not move them.
std::string absoluteFolder(const std::string& folder) {
    if (folder.empty()) return "";
    if (folder[0] == '/') return withSlash(folder);
    char cwd[4096];
    // Without a working directory the folder stays relative.
    if (!getcwd(cwd, sizeof cwd)) return withSlash(folder);
    return withSlash(std::string(cwd) + "/" + folder);
}

std::string envOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executableFolder() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    // readlink does not end the text with a zero, so the length comes from its return value.
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The environment variable wins without a check that its folder exists. After it come the build
// tree, the installed layout and the folder compiled in, each taken only if it is there.
std::string defaultResourceRoot() {
    const std::string fromEnv = envOrEmpty("PELMORA_RESOURCES");
    if (!fromEnv.empty()) return absoluteFolder(fromEnv);
    const std::string exe = executableFolder();
    if (!exe.empty()) {
        // <build>/bin -> <build>/resources; installed: <prefix>/bin -> <prefix>/share/pelmora/resources
        const std::string besides = exe + "../resources/";
        if (isDirectory(besides)) return besides;
        const std::string installed = exe + "../share/pelmora/resources/";
        if (isDirectory(installed)) return installed;
    }
#ifdef PELMORA_RESOURCES_DIR
    if (isDirectory(PELMORA_RESOURCES_DIR)) return withSlash(PELMORA_RESOURCES_DIR);
#endif
    // Nothing was found: the build-tree path is returned all the same, and is empty only when the
    // executable's folder is unknown.
    return exe.empty() ? "" : exe + "../resources/";
}

std::string defaultWritableRoot() {
    const std::string fromEnv = envOrEmpty("PELMORA_WRITABLE");
    if (!fromEnv.empty()) return absoluteFolder(fromEnv);
    const std::string xdg = envOrEmpty("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME is tried next.
    if (!xdg.empty() && xdg[0] == '/') return withSlash(xdg) + "pelmora/";
    const std::string home = envOrEmpty("HOME");
    if (!home.empty()) return withSlash(home) + ".local/share/pelmora/";
    return "/tmp/pelmora/";
}

bool writeAtomically(const std::string& path, const uint8_t* data, size_t size) {
    static std::atomic<unsigned> counter{0};
    // The process id keeps two processes apart and the counter two threads, as in
    // "a.txt.tmp123_0". The temporary file sits beside its target because rename cannot cross file
    // systems.
    const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    std::string error;
    if (writeFileAtomically(path, temp, data, size, &error)) return true;
    logWarn(kTag, "cannot write %s: %s", path.c_str(), error.c_str());
    return false;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() { resetToDefaults(); }

void FileUtils::resetToDefaults() {
    // The new roots are worked out before locking, as that touches the disk. Replacing the whole
    // struct also drops the folders given to addSearchPath.
    Roots roots;
    roots.override_ = absoluteFolder(envOrEmpty("PELMORA_OVERRIDE"));
    roots.resources = defaultResourceRoot();
    roots.writable = defaultWritableRoot();
    std::lock_guard<std::mutex> lock(mutex_);
    roots_ = std::move(roots);
    reader_ = std::make_shared<PlainDataReader>();
    cache_.clear();
}

void FileUtils::setResourceRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    roots_.resources = absoluteFolder(folder);
    // Remembered paths may point into the old root, or into one that the new root now comes
    // before.
    cache_.clear();
}

void FileUtils::setOverrideRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    roots_.override_ = absoluteFolder(folder);
    cache_.clear();
}

void FileUtils::setWritablePath(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    roots_.writable = absoluteFolder(folder);
    cache_.clear();
}

void FileUtils::addSearchPath(const std::string& folder) {
    const std::string root = absoluteFolder(folder);
    if (root.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Compared after absoluteFolder, so "mods" and "mods/" count as the same folder and are added
    // once.
    if (std::find(roots_.extra.begin(), roots_.extra.end(), root) != roots_.extra.end()) return;
    roots_.extra.push_back(root);
    cache_.clear();
}

// Gives callers their own copy, so they can search the disk without the lock. Do not call it with
// mutex_ held: a std::mutex cannot be locked twice by one thread.
FileUtils::Roots FileUtils::rootsCopy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return roots_;
}

std::string FileUtils::getResourceRoot() const { return rootsCopy().resources; }
std::string FileUtils::getOverrideRoot() const { return rootsCopy().override_; }

std::string FileUtils::getWritablePath() const {
    const std::string writable = rootsCopy().writable;
    // Asking for the path also creates the folder. If that fails it is logged and the path is
    // returned anyway, so the later write reports the error.
    ensureWritableExists(writable);
    return writable;
}

// The order is the priority: override, resources, added folders, writable. fullPathForFilename
// relies on the writable folder being last when it trusts remembered paths.
std::vector<std::string> FileUtils::getSearchRoots() const {
    const Roots roots = rootsCopy();
    std::vector<std::string> out;
    if (!roots.override_.empty()) out.push_back(roots.override_);
    if (!roots.resources.empty()) out.push_back(roots.resources);
    out.insert(out.end(), roots.extra.begin(), roots.extra.end());
    if (!roots.writable.empty()) out.push_back(roots.writable);
    return out;
}

void FileUtils::ensureWritableExists(const std::string& folder) const {
    if (folder.empty() || isDirectory(folder)) return;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) logWarn(kTag, "cannot create the writable folder %s: %s", folder.c_str(), error.message().c_str());
}

void FileUtils::setDataReader(std::shared_ptr<DataReader> reader) {
    // Null brings back the plain reader, so getDataFromFile never has to check for one. cache_
    // holds paths, not bytes, and stays valid.
    if (!reader) reader = std::make_shared<PlainDataReader>();
    std::lock_guard<std::mutex> lock(mutex_);
    reader_ = std::move(reader);
}

// The returned shared_ptr keeps the reader alive through a read even if another thread replaces it
// meanwhile.
std::shared_ptr<DataReader> FileUtils::getDataReader() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reader_;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
}

std::string FileUtils::findInRoots(const std::string& name, bool wantDirectory) const {
    if (name.empty()) return "";
    if (isAbsolutePath(name)) {
        const bool found = wantDirectory ? isDirectory(name) : isRegularFile(name);
        return found ? name : "";
    }
    for (const std::string& root : getSearchRoots()) {
        const std::string path = root + name;
        // The first root with an entry of the wanted kind wins. A folder called "a.png" in the
        // override root does not hide a file of that name in the resources.
        if (wantDirectory ? isDirectory(path) : isRegularFile(path)) return path;
    }
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolutePath(name)) return findInRoots(name, false);
    std::string cached;
    bool confirm = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(name);
        if (it != cache_.end()) {
            cached = it->second;
            // The game deletes its own files with plain C calls this class never
            // hears of, so a path in the writable folder takes one stat to
            // confirm; the pack and the other roots do not change under a run.
            const std::string& writable = roots_.writable;
            // A prefix test that needs the root's closing slash: with "/data/save/" the path
            // "/data/save/a.txt" is confirmed, while "/data/save2/a.txt" is not taken for a
            // writable one.
            confirm = !writable.empty() && cached.compare(0, writable.size(), writable) == 0;
        }
    }
    // A remembered file that has since gone falls through to a new search, whose result replaces
    // the old entry.
    if (!cached.empty() && (!confirm || isRegularFile(cached))) return cached;
    // Misses are not remembered: the file may be written later. New files only
    // appear in the writable folder, searched last, so a remembered path that
    // still exists is still the right one.
    const std::string path = findInRoots(name, false);
    if (!path.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        cache_[name] = path;
    }
    return path;
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::isDirectoryExist(const std::string& name) const { return !findInRoots(name, true).empty(); }

// The size on disk, or -1 when the file is missing. A DataReader that transforms the bytes may
// deliver a different number of them.
int64_t FileUtils::getFileSize(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool FileUtils::getDataFromFile(const std::string& name, std::vector<uint8_t>* out) const {
    out->clear();
    const std::string path = fullPathForFilename(name);
    if (path.empty()) {
        logWarn(kTag, "%s not found", name.c_str());
        return false;
    }
    const std::shared_ptr<DataReader> reader = getDataReader();
    if (!reader->readFile(path, out)) {
        // Keeps the result empty on failure even if a reader left part of the file in it.
        out->clear();
        logWarn(kTag, "cannot read %s", path.c_str());
        return false;
    }
    return true;
}

bool FileUtils::getStringFromFile(const std::string& name, std::string* out) const {
    out->clear();
    std::vector<uint8_t> data;
    if (!getDataFromFile(name, &data)) return false;
    // Copies by length, so zero bytes inside the file are kept.
    out->assign(data.begin(), data.end());
    return true;
}

// Relative paths land in the writable folder, which getWritablePath creates if needed; absolute
// ones pass through unchanged. Subfolders are not created here, so writing "save/a.txt" fails
// until createDirectory has made "save".
std::string FileUtils::writablePathFor(const std::string& path) const {
    if (isAbsolutePath(path)) return path;
    return getWritablePath() + path;
}

bool FileUtils::writeStringToFile(const std::string& path, const std::string& text) {
    return writeDataToFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool FileUtils::writeDataToFile(const std::string& path, const std::vector<uint8_t>& data) {
    if (path.empty()) {
        logWarn(kTag, "write with an empty file name");
        return false;
    }
    const std::string target = writablePathFor(path);
    const bool ok = writeAtomically(target, data.data(), data.size());
    // Cleared because an absolute target may lie in an earlier root and change which file a name
    // finds.
    purgeCachedEntries();
    return ok;
}

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    const std::string target = writablePathFor(path);
    std::error_code error;
    fs::create_directories(target, error);
    // A folder that already exists is a success. The second test catches a path that is taken by
    // something other than a folder.
    if (error || !isDirectory(target)) {
        logWarn(kTag, "cannot create folder %s: %s", target.c_str(),
                error ? error.message().c_str() : "a file is in the way");
        return false;
    }
    return true;
}

bool FileUtils::removeFile(const std::string& path) {
    if (path.empty()) return false;
    const std::string target = writablePathFor(path);
    purgeCachedEntries();
    // unlink does not remove folders, and a missing file counts as a failure here and is logged.
    if (::unlink(target.c_str()) != 0) {
        logWarn(kTag, "cannot remove %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& path) {
    if (path.empty()) return false;
    const std::string target = writablePathFor(path);
    purgeCachedEntries();
    // remove_all would also delete a plain file and would report success for a missing path, so
    // both are turned away first.
    if (!isDirectory(target)) {
        logWarn(kTag, "cannot remove folder %s: not a folder", target.c_str());
        return false;
    }
    std::error_code error;
    fs::remove_all(target, error);
    if (error) {
        logWarn(kTag, "cannot remove folder %s: %s", target.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    const std::string source = writablePathFor(from);
    const std::string target = writablePathFor(to);
    purgeCachedEntries();
    // An existing target file is replaced without a warning. A move to another file system fails;
    // copyFile followed by removeFile does that job.
    if (::rename(source.c_str(), target.c_str()) != 0) {
        logWarn(kTag, "cannot rename %s to %s: %s", source.c_str(), target.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// The source is searched for in all roots while a relative target goes to the writable folder, so
// a resource file can be copied out under its own name.
bool FileUtils::copyFile(const std::string& from, const std::string& to) {
    const std::string source = fullPathForFilename(from);
    if (source.empty()) {
        logWarn(kTag, "cannot copy %s: not found", from.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    // Reads past the current DataReader on purpose: the copy keeps the stored bytes, so that
    // reader can later treat it just like the source.
    if (!PlainDataReader().readFile(source, &bytes)) {
        logWarn(kTag, "cannot copy %s: unreadable", source.c_str());
        return false;
    }
    return writeDataToFile(to, bytes);
}

void FileUtils::listEntries(const std::string& folder, bool wantDirectories,
                            std::vector<std::string>* out) const {
    // A relative folder merges every root that has it, so an override folder
    // may add or replace single files of a pack folder.
    std::vector<std::string> folders;
    if (isAbsolutePath(folder)) {
        folders.push_back(withSlash(folder));
    } else {
        for (const std::string& root : getSearchRoots()) folders.push_back(withSlash(root + folder));
    }
    // The set drops duplicates and sorts: "b.png" and "a.png" in one root and "a.png" in another
    // give "a.png", "b.png".
    std::set<std::string> names;
    for (const std::string& dir : folders) {
        std::error_code error;
        fs::directory_iterator it(dir, error);
        // A root without this folder is normal and is skipped silently, so a folder that exists
        // nowhere gives an empty list.
        if (error) continue;
        for (const fs::directory_entry& entry : it) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            const bool isDir = isDirectory(dir + name);
            if (isDir != wantDirectories) continue;
            // Leaves out what is neither folder nor regular file, such as sockets and broken
            // links.
            if (!isDir && !isRegularFile(dir + name)) continue;
            names.insert(name);
        }
    }
    out->assign(names.begin(), names.end());
}

// Returns bare names, not paths. Joined to the folder and looked up again, a name leads to the
// copy in the first root that has it.
std::vector<std::string> FileUtils::listFiles(const std::string& folder) const {
    std::vector<std::string> out;
    listEntries(folder, false, &out);
    return out;
}

std::vector<std::string> FileUtils::listDirectories(const std::string& folder) const {
    std::vector<std::string> out;
    listEntries(folder, true, &out);
    return out;
}

}  // namespace eng
