/*
 * Validates the folders from the options and hands them to the FileUtils singleton, in the order
 * resources, override, writable, pictures. Folders that are read must already exist, while folders
 * that are written to are created. The first failure ends the work with its message, and roots set
 * before it stay set.
 */
#include "AppFolders.h"

#include <filesystem>
#include <system_error>

#include "engine/platform/FileUtils.h"

namespace app {
namespace fs = std::filesystem;
namespace {

bool isExistingFolder(const std::string& role, const std::string& folder, std::string* error) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    // Tested before ec, because status() can report an error code for a missing path too, and that
    // case has its own message.
    if (status.type() == fs::file_type::not_found) {
        *error = "the " + role + " folder \"" + folder + "\" does not exist";
        return false;
    }
    if (ec) {
        *error = "cannot read the " + role + " folder \"" + folder + "\": " + ec.message();
        return false;
    }
    if (status.type() != fs::file_type::directory) {
        *error = "the " + role + " folder \"" + folder + "\" is a file, not a folder";
        return false;
    }
    return true;
}

bool makeFolder(const std::string& role, const std::string& folder, std::string* error) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (status.type() == fs::file_type::directory) return true;
    // A status that could not be read is not called a file here; it goes on to create_directories,
    // whose error then gives the cause.
    if (status.type() != fs::file_type::not_found && !ec) {
        *error = "the " + role + " folder \"" + folder + "\" is a file, not a folder";
        return false;
    }
    // Makes missing parents as well, and sets ec afresh, so an error left by status() does not
    // count as a failure.
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create the " + role + " folder \"" + folder + "\": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool applyFolders(const AppOptions& options, std::string* error) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!options.resourcesDir.empty()) {
        if (!isExistingFolder("resource", options.resourcesDir, error)) return false;
        files->setResourceRoot(options.resourcesDir);
    } else {
        // From the environment or beside the executable.
        const std::string root = files->getResourceRoot();
        // Without --resources, the root FileUtils already has is used, and it must pass the same
        // check.
        if (root.empty()) {
            *error = "no resource pack found; name its folder with --resources DIR";
            return false;
        }
        if (!isExistingFolder("resource", root, error)) return false;
    }
    if (!options.overrideDir.empty()) {
        if (!isExistingFolder("override", options.overrideDir, error)) return false;
        files->setOverrideRoot(options.overrideDir);
    }
    if (!options.writableDir.empty()) {
        if (!makeFolder("writable", options.writableDir, error)) return false;
        files->setWritablePath(options.writableDir);
    }
    // Picture paths are the user's, relative to the current folder.
    const bool writesToOutDir = !options.shotTimes.empty() || options.autoplay;
    if (writesToOutDir && !makeFolder("picture", options.outDir, error)) return false;
    if (!options.screenshotFile.empty()) {
        const fs::path parent = fs::path(options.screenshotFile).parent_path();
        // For "pics/last.png" this makes "pics"; a bare "last.png" has no parent and needs no
        // folder.
        if (!parent.empty() && !makeFolder("picture", parent.string(), error)) return false;
    }
    return true;
}

}  // namespace app
