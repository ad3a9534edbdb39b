#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/DataReader.h"

namespace eng {

// Finds and reads the game's files, and writes the player's.
//
// A relative name is looked up in these roots, first match wins:
//   1. the override folder (artists' real files), if set;
//   2. the resource pack;
//   3. extra folders from addSearchPath, in the order added;
//   4. the writable folder.
// An absolute path is used as it is. Names are not rewritten: "a/../b.png"
// resolves like any other relative name.
//
// Roots come from the setters, else from the environment:
//   PELMORA_RESOURCES  the pack (default: <exe dir>/../resources)
//   PELMORA_OVERRIDE   the override folder (default: none)
//   PELMORA_WRITABLE   the writable folder (default: $XDG_DATA_HOME/pelmora,
//                      else ~/.local/share/pelmora), created when first needed
//
// Every method may be called from any thread. A missing or unreadable file
// makes the read return false and logs one line; callers need not log again.
class FileUtils {
public:
    static FileUtils* getInstance();

    // --- where files are
    void setResourceRoot(const std::string& folder);
    void setOverrideRoot(const std::string& folder);  // "" switches it off
    void setWritablePath(const std::string& folder);
    void addSearchPath(const std::string& folder);
    // Back to the roots the environment gives, no extra folders, the plain reader.
    void resetToDefaults();

    std::string getResourceRoot() const;   // ends with "/", or "" when unknown
    std::string getOverrideRoot() const;   // ends with "/", or "" when off
    std::string getWritablePath() const;   // ends with "/"; created if missing
    std::vector<std::string> getSearchRoots() const;  // in look-up order

    // The reader every whole-file read goes through; never null (null restores
    // the plain reader). Readers already running keep the one they started with.
    void setDataReader(std::shared_ptr<DataReader> reader);
    std::shared_ptr<DataReader> getDataReader() const;

    // --- looking up
    std::string fullPathForFilename(const std::string& name) const;  // "" when not found
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& name) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    int64_t getFileSize(const std::string& name) const;  // -1 when not found
    // Forgets remembered look-ups (they are also dropped when a root changes or
    // a file is written, removed or renamed through this class). A remembered
    // path outside the writable folder is trusted without asking the disk
    // again; one inside it is confirmed, since the game deletes files there.
    void purgeCachedEntries();

    // --- reading (through the data reader)
    bool getStringFromFile(const std::string& name, std::string* out) const;
    bool getDataFromFile(const std::string& name, std::vector<uint8_t>* out) const;

    // --- writing: a relative path is taken inside the writable folder
    // Atomic: the bytes go to a temporary file beside the target, which is
    // then renamed over it, so a reader sees the old file or the new one.
    bool writeStringToFile(const std::string& path, const std::string& text);
    bool writeDataToFile(const std::string& path, const std::vector<uint8_t>& data);
    bool createDirectory(const std::string& path);   // with every missing parent
    bool removeFile(const std::string& path);
    bool removeDirectory(const std::string& path);   // with everything inside
    bool renameFile(const std::string& from, const std::string& to);
    // Copies the stored bytes (not through the data reader): `from` is looked up
    // like any file, `to` is a path for writing. A missing source writes nothing.
    bool copyFile(const std::string& from, const std::string& to);
    // Names (not paths) of the plain files / sub-folders of a folder, sorted,
    // hidden entries (".x") skipped. A relative folder is looked up like a file.
    std::vector<std::string> listFiles(const std::string& folder) const;
    std::vector<std::string> listDirectories(const std::string& folder) const;

    // A path for writing: absolute as is, relative inside the writable folder.
    std::string writablePathFor(const std::string& path) const;

    FileUtils();  // tests may make their own; the game uses getInstance()

private:
    struct Roots {
        std::string override_;
        std::string resources;
        std::vector<std::string> extra;
        std::string writable;
    };
    Roots rootsCopy() const;
    std::string findInRoots(const std::string& name, bool wantDirectory) const;
    void listEntries(const std::string& folder, bool wantDirectories,
                     std::vector<std::string>* out) const;
    void ensureWritableExists(const std::string& folder) const;

    mutable std::mutex mutex_;
    Roots roots_;
    std::shared_ptr<DataReader> reader_;
    mutable std::unordered_map<std::string, std::string> cache_;
};

}  // namespace eng
