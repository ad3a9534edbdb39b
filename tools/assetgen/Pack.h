#pragma once
#include <map>
#include <mutex>
#include <string>

namespace assetgen {

// The output folder. Every file is written to a temporary name in its own
// folder and renamed into place, so a reader never sees half a file, and
// every file is listed in the manifest with the rules a replacement must keep.
class Pack {
public:
    explicit Pack(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }
    std::string pathOf(const std::string& name) const { return root_ + "/" + name; }

    // Writes the file unless it already holds exactly these bytes (keeps its time).
    bool write(const std::string& name, const std::string& bytes, const std::string& rules);
    // Lists a file that was put in place some other way (by a sound job).
    void list(const std::string& name, const std::string& rules);
    bool isListed(const std::string& name) const;
    // Keeps the files an earlier run listed under this folder (a run that skips the sounds).
    void keepPrevious(const std::string& folder);

    // Writes manifest.txt and removes files that an earlier run listed but this one did not.
    bool finish();

    size_t fileCount() const { return entries_.size(); }

private:
    std::string root_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> entries_;  // name -> rules
};

// Creates the folders of a path.
bool makeParentFolders(const std::string& path);
bool writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace assetgen
