/*
 * Checks how app::applyFolders turns the folder options of a run into real folders and engine
 * paths, or refuses them with a message. Each test starts from options with a good pack, changes
 * the folders it cares about, applies them, and then looks at the error text, the disk or the
 * paths FileUtils reports. FileUtils is shared by the whole process, so its paths are put back
 * after each test. The current directory is shared in the same way, and the one test that changes
 * it restores it itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppFolders.h"
#include "engine/platform/FileUtils.h"
#include "support/ScratchFolder.h"

namespace {

class AppFolders : public ::testing::Test {
protected:
    // One real folder and one plain file are enough for the cases: the file stands in the way
    // wherever a folder is wanted.
    void SetUp() override {
        scratch_.makeFolder("pack");
        scratch_.write("a-file", "x");
    }
    // applyFolders changes the paths of the FileUtils singleton, which would otherwise still point
    // into this test's scratch folder when the next test runs.
    void TearDown() override { eng::FileUtils::getInstance()->resetToDefaults(); }

    // Options that applyFolders accepts as they are, so a failure in a test comes from the one
    // folder it changed.
    app::AppOptions withPack() const {
        app::AppOptions o;
        o.resourcesDir = scratch_ / "pack";
        return o;
    }
    ScratchFolder scratch_;
};

TEST_F(AppFolders, AFolderThatCannotServeStopsTheRunNamingItAndTheCause) {
    struct Case {
        const char* name;
        // The cases join names straight onto scratch, so it has to end with a separator. Their
        // lambdas capture nothing, which is what lets them convert to this plain function pointer.
        void (*set)(app::AppOptions*, const std::string& scratch);
        const char* folder;  // inside the scratch folder
        const char* cause;
    };
    const Case cases[] = {
        {"missing pack", [](app::AppOptions* o, const std::string& s) { o->resourcesDir = s + "no-pack"; },
         "no-pack", "does not exist"},
        {"pack is a file", [](app::AppOptions* o, const std::string& s) { o->resourcesDir = s + "a-file"; },
         "a-file", "is a file, not a folder"},
        {"missing override", [](app::AppOptions* o, const std::string& s) { o->overrideDir = s + "no-art"; },
         "no-art", "does not exist"},
        {"writable is a file", [](app::AppOptions* o, const std::string& s) { o->writableDir = s + "a-file"; },
         "a-file", "is a file, not a folder"},
        {"writable under a file",
         [](app::AppOptions* o, const std::string& s) { o->writableDir = s + "a-file/saves"; }, "a-file/saves",
         "Not a directory"},
        {"shot folder under a file",
         [](app::AppOptions* o, const std::string& s) {
             // A shot is asked for along with the folder, so that outDir is really needed; times
             // and names go in pairs.
             o->shotTimes = {1};
             o->shotNames = {"1"};
             o->outDir = s + "a-file/shots";
         },
         "a-file/shots", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::AppOptions o = withPack();
        c.set(&o, scratch_.path());
        std::string error;
        EXPECT_FALSE(app::applyFolders(o, &error));
        // The message must hold the full path and not just the last name, so the user can see
        // which of several folders is meant.
        EXPECT_NE(error.find(scratch_ / c.folder), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    }
}

TEST_F(AppFolders, MissingWritableAndPictureFoldersAreMade) {
    app::AppOptions o = withPack();
    o.writableDir = scratch_ / "saves/new";
    o.shotTimes = {1};
    o.shotNames = {"1"};
    o.outDir = scratch_ / "shots/run1";
    // Here the option names a file, so the folder to be made is its parent, "last".
    o.screenshotFile = scratch_ / "last/frame.png";
    std::string error;
    ASSERT_TRUE(app::applyFolders(o, &error)) << error;
    for (const char* folder : {"saves/new", "shots/run1", "last"}) {
        EXPECT_TRUE(std::filesystem::is_directory(scratch_ / folder)) << folder;
    }
    // Both getters answer with a closing slash although the options were given without one.
    EXPECT_EQ(eng::FileUtils::getInstance()->getResourceRoot(), scratch_ / "pack/");
    EXPECT_EQ(eng::FileUtils::getInstance()->getWritablePath(), scratch_ / "saves/new/");

    app::AppOptions bot = withPack();  // the bot writes its trace and pictures there too
    // No shot times are set here: autoplay alone must be enough to have outDir made.
    bot.autoplay = true;
    bot.outDir = scratch_ / "bot/run";
    ASSERT_TRUE(app::applyFolders(bot, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(scratch_ / "bot/run"));
}

TEST_F(AppFolders, ARelativePictureFolderIsTheCurrentFoldersNotTheWritableOnes) {
    // The current directory belongs to the whole process, so it is saved here to be restored
    // below.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path());
    app::AppOptions o = withPack();
    o.writableDir = scratch_ / "saves";
    o.shotTimes = {1};
    o.shotNames = {"1"};
    o.outDir = "shots";
    std::string error;
    // The result is kept and asserted only after the directory is back. A failing ASSERT returns
    // at once and would leave later tests running inside a scratch folder that may be gone.
    const bool ok = app::applyFolders(o, &error);
    std::filesystem::current_path(before);
    ASSERT_TRUE(ok) << error;
    EXPECT_TRUE(scratch_.exists("shots"));
    // "shots" must not be resolved against writableDir, even though that folder is set in the same
    // options.
    EXPECT_FALSE(scratch_.exists("saves/shots"));
}

}  // namespace
