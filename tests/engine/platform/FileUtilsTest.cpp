/*
 * Exercises file access against real folders: how a relative name is resolved through the roots,
 * what is remembered about look-ups, how whole files pass through a replaceable reader, and how
 * writing, copying and listing behave. Most tests share the FileUtils singleton, which the fixture
 * points at a new scratch folder and resets afterwards. The last test builds its own instances
 * instead, since it checks how the roots are chosen from the environment. Failures are expected to
 * give an empty result and a single log line, counted with LogCapture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "engine/platform/FileUtils.h"
#include "support/ScratchFolder.h"

using eng::FileUtils;

namespace {

// The singleton pointed at three fresh roots; put back to the defaults after.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.makeFolder("override");
        scratch.makeFolder("pack");
        scratch.makeFolder("writable");
        // Comes before the roots are set, as it would undo them.
        files->resetToDefaults();
        files->setOverrideRoot(scratch / "override");
        files->setResourceRoot(scratch / "pack");
        files->setWritablePath(scratch / "writable");
    }
    // Tests here add search paths and swap readers without undoing it, and rely on this reset.
    void TearDown() override { files->resetToDefaults(); }

    ScratchFolder scratch;
    FileUtils* files = FileUtils::getInstance();
};

// Upper-cases every byte it reads through the reader it wraps, standing in for
// a layer that changes the bytes (unscrambling).
class UpperCaseReader : public eng::DataReader {
public:
    // Shares ownership of the wrapped reader, which must live on once this one has taken its
    // place.
    explicit UpperCaseReader(std::shared_ptr<eng::DataReader> inner) : inner_(std::move(inner)) {}
    bool readFile(const std::string& fullPath, std::vector<uint8_t>* out) override {
        // A failure of the wrapped reader is passed on before any byte is touched.
        if (!inner_->readFile(fullPath, out)) return false;
        // The bytes are unsigned, so values above 127 stay within what toupper accepts.
        for (uint8_t& b : *out) b = static_cast<uint8_t>(std::toupper(b));
        return true;
    }

private:
    std::shared_ptr<eng::DataReader> inner_;
};

class FailingReader : public eng::DataReader {
public:
    bool readFile(const std::string&, std::vector<uint8_t>* out) override {
        out->assign({'x'});  // a reader that fails after writing must not leak bytes
        return false;
    }
};

}  // namespace

TEST_F(FileUtilsTest, RelativeNamesResolveOverrideThenPackThenExtraThenWritable) {
    scratch.makeFolder("extra");
    // Added after the fixed roots, yet searched before the writable folder.
    files->addSearchPath(scratch / "extra");
    // Each root's copy of a file says which root it is in.
    const struct {
        const char* file;
        const char* inRoots;
    } kPlacements[] = {
        {"all.txt", "override pack extra writable"},
        {"pack_writable.txt", "pack writable"},
        {"extra_writable.txt", "extra writable"},
        {"pack_extra.txt", "pack extra"},
        {"writable_only.txt", "writable"},
        {"sub/deep.txt", "override pack"},
        {"a.txt", "pack"},
        {"folder_name", "writable"},
    };
    for (const auto& p : kPlacements) {
        // The names are looked up as substrings, which works because none of the four is part of
        // another.
        for (const char* root : {"override", "pack", "extra", "writable"})
            if (std::string(p.inRoots).find(root) != std::string::npos)
                scratch.write(std::string(root) + "/" + p.file, root);
    }
    scratch.makeFolder("override/folder_name");  // a folder does not hide the file behind it
    // The system can follow sub/x/../../a.txt just where sub/x exists, and that is the pack.
    scratch.makeFolder("pack/sub/x");

    const struct {
        const char* name;
        std::string request;
        std::string expectedPath;  // "" = not found
    } kCases[] = {
        {"override beats everything", "all.txt", scratch / "override/all.txt"},
        {"pack beats writable", "pack_writable.txt", scratch / "pack/pack_writable.txt"},
        {"extra path beats writable", "extra_writable.txt", scratch / "extra/extra_writable.txt"},
        {"pack beats extra path", "pack_extra.txt", scratch / "pack/pack_extra.txt"},
        {"writable is searched last", "writable_only.txt", scratch / "writable/writable_only.txt"},
        {"nested name", "sub/deep.txt", scratch / "override/sub/deep.txt"},
        {"dot-dot is an ordinary name", "sub/x/../../a.txt", scratch / "pack/sub/x/../../a.txt"},
        {"a folder is not a file", "folder_name", scratch / "writable/folder_name"},
        {"absolute path used as is", scratch / "pack/all.txt", scratch / "pack/all.txt"},
        {"absolute path to nothing", scratch / "pack/none.txt", ""},
        {"missing everywhere", "none.txt", ""},
        {"empty name", "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files->fullPathForFilename(c.request), c.expectedPath);
        // An empty path means not found, and the two calls have to agree on that.
        EXPECT_EQ(files->isFileExist(c.request), !c.expectedPath.empty());
        if (!c.expectedPath.empty()) {
            // Filled beforehand, so that appending to the string instead of replacing it would
            // show.
            std::string text = "poison";
            ASSERT_TRUE(files->getStringFromFile(c.request, &text));
            // Cuts off the scratch folder, because read() takes a name relative to it.
            EXPECT_EQ(text, scratch.read(c.expectedPath.substr(scratch.path().size())));
        }
    }
}

TEST_F(FileUtilsTest, OverrideSwitchedOffFallsBackToPack) {
    scratch.write("override/a.txt", "override");
    scratch.write("pack/a.txt", "pack");
    files->setOverrideRoot("");
    std::string text;
    ASSERT_TRUE(files->getStringFromFile("a.txt", &text));
    EXPECT_EQ(text, "pack");
    // A look-up remembered before a root change must not survive it.
    files->setOverrideRoot(scratch / "override");
    // The pack's path was remembered a moment ago; setting a root has to drop it.
    ASSERT_TRUE(files->getStringFromFile("a.txt", &text));
    EXPECT_EQ(text, "override");
}

TEST_F(FileUtilsTest, FileDeletedBehindItsBackIsNoLongerFound) {
    scratch.write("writable/camera_foreground.png", "png");
    ASSERT_TRUE(files->isFileExist("camera_foreground.png"));  // now remembered
    // Deleted directly, so FileUtils gets no notice and no chance to forget the name.
    ASSERT_EQ(::unlink((scratch / "writable/camera_foreground.png").c_str()), 0);
    // A remembered file in the writable folder is checked again on disk, unlike one in the pack.
    EXPECT_FALSE(files->isFileExist("camera_foreground.png"));
    scratch.write("pack/camera_foreground.png", "pack");
    // The stale entry does not block a new search, which now ends in the pack.
    EXPECT_EQ(files->fullPathForFilename("camera_foreground.png"), scratch / "pack/camera_foreground.png");
}

// Pack files do not change under a running game, so a remembered one is not
// looked for again (a layout asks for the same pictures hundreds of times).
TEST_F(FileUtilsTest, RememberedPackFileIsTrustedUntilPurged) {
    scratch.write("pack/shell.png", "png");
    ASSERT_EQ(files->fullPathForFilename("shell.png"), scratch / "pack/shell.png");
    ASSERT_EQ(::unlink((scratch / "pack/shell.png").c_str()), 0);
    // The path is still given although the file is gone, which shows that the disk was not asked.
    EXPECT_EQ(files->fullPathForFilename("shell.png"), scratch / "pack/shell.png");
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("shell.png"), "");
}

TEST_F(FileUtilsTest, MissingFileFailsWithOneLogLine) {
    testing_support::LogCapture log;
    std::string text = "poison";
    std::vector<uint8_t> data = {1, 2, 3};
    EXPECT_FALSE(files->getStringFromFile("game/json/absent.json", &text));
    // The output is emptied on failure, so a caller that ignores the result does not go on with
    // old text.
    EXPECT_EQ(text, "");
    EXPECT_EQ(log.count("game/json/absent.json"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
    log.clear();
    EXPECT_FALSE(files->getDataFromFile("absent.png", &data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(log.lines().size(), 1u);
    // -1 sets an absent file apart from an empty one, whose size is 0.
    EXPECT_EQ(files->getFileSize("absent.png"), -1);
}

TEST_F(FileUtilsTest, DataReaderSeesEveryWholeFileRead) {
    scratch.write("pack/hello.txt", "hello");
    // Wraps the reader in place, so the bytes still come from disk and are changed on the way out.
    files->setDataReader(std::make_shared<UpperCaseReader>(files->getDataReader()));
    std::string text;
    std::vector<uint8_t> data;
    ASSERT_TRUE(files->getStringFromFile("hello.txt", &text));
    ASSERT_TRUE(files->getDataFromFile("hello.txt", &data));
    EXPECT_EQ(text, "HELLO");
    EXPECT_EQ(std::string(data.begin(), data.end()), "HELLO");

    files->setDataReader(nullptr);  // back to plain bytes
    ASSERT_TRUE(files->getStringFromFile("hello.txt", &text));
    EXPECT_EQ(text, "hello");

    testing_support::LogCapture log;
    files->setDataReader(std::make_shared<FailingReader>());
    // Neither this old text nor the byte the failing reader leaves behind may reach the caller.
    text = "poison";
    EXPECT_FALSE(files->getStringFromFile("hello.txt", &text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(log.lines().size(), 1u);
}

// Worker threads read while the main thread swaps readers and changes roots:
// every read must give the plain or the transformed bytes, never a failure.
TEST_F(FileUtilsTest, ReadsFromSeveralThreadsWhileReaderAndRootsChange) {
    const int kFiles = 16;
    for (int i = 0; i < kFiles; ++i) scratch.write("pack/f" + std::to_string(i) + ".txt", "file " + std::to_string(i));
    // Workers count their mismatches here and the main thread checks the sum once they have ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t) {
        workers.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                // Threads start at different files and go round all 16, so that they ask for
                // different names at the same moment.
                const int i = (round + t) % kFiles;
                const std::string expected = "file " + std::to_string(i);
                std::string upper = expected;
                std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
                std::string text;
                // Either spelling is right, since the swap may fall before or after this read. A
                // mix of the two, or a failure, is counted.
                if (!files->getStringFromFile("f" + std::to_string(i) + ".txt", &text) ||
                    (text != expected && text != upper))
                    ++wrong;
            }
        });
    }
    // One plain reader is shared by both kinds of round; it may be in use by several threads at
    // once.
    const auto plain = std::make_shared<eng::PlainDataReader>();
    for (int round = 0; round < 200; ++round) {
        // The first branch names the base type so that both sides of the choice convert to one
        // pointer type.
        files->setDataReader(round % 2 ? std::shared_ptr<eng::DataReader>(plain)
                                       : std::make_shared<UpperCaseReader>(plain));
        // The override folder is empty in this test, so switching it changes the search but not
        // the file that is found.
        files->setOverrideRoot(round % 3 ? scratch / "override" : "");
        files->purgeCachedEntries();
    }
    // The workers use this function's locals by reference and the fixture's roots, so they must
    // end before either goes away.
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FileUtilsTest, WritesReplaceAtomicallyAndLeaveNoTemporaryFiles) {
    EXPECT_EQ(files->fullPathForFilename("save.txt"), "");  // a miss is not remembered
    ASSERT_TRUE(files->writeStringToFile("save.txt", "first"));
    // Found straight after the write, without a purge.
    EXPECT_EQ(files->fullPathForFilename("save.txt"), scratch / "writable/save.txt");
    ASSERT_TRUE(files->writeStringToFile("save.txt", "second, longer"));
    // An absolute path is written where it says; the relative names around it land in the writable
    // folder.
    ASSERT_TRUE(files->writeDataToFile(scratch / "writable/bytes.bin", {0, 255, 7}));
    ASSERT_TRUE(files->writeStringToFile("empty.txt", ""));

    EXPECT_EQ(scratch.read("writable/save.txt"), "second, longer");
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    EXPECT_EQ(scratch.read("writable/bytes.bin"), std::string("\0\xff\x07", 3));
    EXPECT_EQ(files->getFileSize("empty.txt"), 0);
    // The full listing is compared, so a temporary file left over from a write would show up.
    EXPECT_EQ(scratch.entries("writable"), (std::vector<std::string>{"bytes.bin", "empty.txt", "save.txt"}));

    testing_support::LogCapture log;
    // Writing does not create parent folders.
    EXPECT_FALSE(files->writeStringToFile("no/such/folder/x.txt", "x"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(scratch.entries("writable"), (std::vector<std::string>{"bytes.bin", "empty.txt", "save.txt"}));
}

TEST_F(FileUtilsTest, CopyTakesTheStoredBytesAndNeedsASource) {
    // The length keeps the zero byte and what follows it: 3 + 1 + 5 = 9.
    scratch.write("pack/frame.png", std::string("png\0bytes", 9));
    files->setDataReader(std::make_shared<UpperCaseReader>(files->getDataReader()));
    ASSERT_TRUE(files->copyFile("frame.png", "camera_foreground.png"));
    // Still lower case, although the upper-casing reader is set: copying goes round the reader, so
    // stored files are not transformed once on copying and again on reading.
    EXPECT_EQ(scratch.read("writable/camera_foreground.png"), std::string("png\0bytes", 9));

    testing_support::LogCapture log;
    EXPECT_FALSE(files->copyFile("absent.png", "copy.png"));
    // A failed copy leaves no empty target behind.
    EXPECT_FALSE(scratch.exists("writable/copy.png"));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(FileUtilsTest, FolderOperations) {
    // Creates the parents on the way, in the writable folder.
    ASSERT_TRUE(files->createDirectory("photos/2026/summer"));
    EXPECT_TRUE(files->isDirectoryExist("photos/2026"));
    EXPECT_TRUE(files->isDirectoryExist(scratch / "writable/photos/2026/summer"));
    EXPECT_FALSE(files->isDirectoryExist("photos/2027"));
    ASSERT_TRUE(files->writeStringToFile("photos/2026/a.png", "a"));
    ASSERT_TRUE(files->renameFile("photos/2026/a.png", "photos/b.png"));
    EXPECT_FALSE(files->isFileExist("photos/2026/a.png"));
    EXPECT_TRUE(files->isFileExist("photos/b.png"));
    ASSERT_TRUE(files->removeFile("photos/b.png"));
    EXPECT_FALSE(files->isFileExist("photos/b.png"));
    // Removes the tree with its contents: photos/2026/summer is still inside.
    ASSERT_TRUE(files->removeDirectory("photos"));
    EXPECT_FALSE(scratch.exists("writable/photos"));

    testing_support::LogCapture log;
    EXPECT_FALSE(files->removeFile("photos/b.png"));
    EXPECT_FALSE(files->removeDirectory("photos"));
    EXPECT_FALSE(files->renameFile("nothing.txt", "other.txt"));
    scratch.write("writable/plain.txt", "x");
    EXPECT_FALSE(files->createDirectory("plain.txt"));  // a file is in the way
    // One line for each of the four failed calls above.
    EXPECT_EQ(log.lines().size(), 4u);
}

TEST_F(FileUtilsTest, ListingMergesRootsSkipsHiddenAndSplitsFilesFromFolders) {
    scratch.write("pack/cards/b.png", "");
    scratch.write("pack/cards/a.png", "");
    scratch.write("pack/cards/.hidden", "");
    scratch.makeFolder("pack/cards/sub.png");  // a folder whose name looks like a file
    scratch.write("override/cards/c.png", "");
    scratch.write("override/cards/a.png", "replaced");
    scratch.makeFolder("writable/cards/mine");

    // The roots are merged and sorted, and a.png, which is in two of them, is listed once.
    EXPECT_EQ(files->listFiles("cards"), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(files->listDirectories("cards"), (std::vector<std::string>{"mine", "sub.png"}));
    // An absolute folder is listed alone, so the override's c.png does not appear.
    EXPECT_EQ(files->listFiles(scratch / "pack/cards"), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_TRUE(files->listFiles("none").empty());
}

TEST(FileUtilsRoots, ComeFromTheEnvironmentWhenNotSet) {
    ScratchFolder scratch;
    struct EnvCase {
        const char* name;
        std::string writable;  // PELMORA_WRITABLE, "" = unset
        std::string xdg;       // XDG_DATA_HOME, "" = unset
        std::string expected;
    };
    // The rows go from the strongest source to the weakest. The first sets both variables to show
    // which wins, the second drops the first variable, and the third leaves just the home folder.
    const EnvCase kCases[] = {
        {"variable wins", "w1", "/nowhere", scratch / "w1/"},
        {"XDG data folder", "", scratch / "xdg", scratch / "xdg/pelmora/"},
        {"home folder", "", "", scratch / "home/.local/share/pelmora/"},
    };
    // Copied into a string, because setenv below may invalidate the pointer that getenv returned.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);  // relative variables are taken against it
    setenv("HOME", (scratch / "home").c_str(), 1);
    for (const EnvCase& c : kCases) {
        SCOPED_TRACE(c.name);
        c.writable.empty() ? unsetenv("PELMORA_WRITABLE") : setenv("PELMORA_WRITABLE", c.writable.c_str(), 1);
        c.xdg.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
        // A new instance for each row, so that no root worked out for an earlier row is kept.
        FileUtils files;
        EXPECT_EQ(files.getWritablePath(), c.expected);
        EXPECT_TRUE(scratch.exists(c.expected.substr(scratch.path().size())));  // made when asked for
    }
    unsetenv("PELMORA_WRITABLE");
    unsetenv("XDG_DATA_HOME");

    setenv("PELMORA_RESOURCES", "res", 1);
    setenv("PELMORA_OVERRIDE", (scratch / "art").c_str(), 1);
    {
        FileUtils files;
        // A relative value is made absolute against the working directory, and roots end in a
        // slash.
        EXPECT_EQ(files.getResourceRoot(), scratch / "res/");
        EXPECT_EQ(files.getOverrideRoot(), scratch / "art/");
    }
    unsetenv("PELMORA_RESOURCES");
    unsetenv("PELMORA_OVERRIDE");
    {
        // The pack beside the executable, whatever the working directory.
        char exe[4096];
        // readlink does not terminate what it writes, so the string is built from the returned
        // length.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        ASSERT_GT(n, 0);
        std::string exeDir(exe, static_cast<size_t>(n));
        // Keeps the slash and drops the program's name: /a/b/test becomes /a/b/.
        exeDir.erase(exeDir.rfind('/') + 1);
        FileUtils files;
        EXPECT_EQ(files.getResourceRoot(), exeDir + "../resources/");
        EXPECT_EQ(files.getOverrideRoot(), "");
    }
    // The working directory and HOME belong to the whole process, so both are put back for the
    // tests that follow.
    ASSERT_EQ(chdir(cwd), 0);
    savedHome.empty() ? unsetenv("HOME") : setenv("HOME", savedHome.c_str(), 1);
}
