#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/ScratchFolder.h"
#include "engine/platform/SettingsStore.h"

using eng::SettingsStore;

namespace {

const char* const kKeys[] = {"GamePrg", "Hairpin", "Jigsaw_First_01", "Jigsaw_Count_05", "LanguageType"};
constexpr int kNothingSaved = -1;

// Every flush saves one consistent set: all keys equal to the iteration.
void writeIterations(const std::string& folder, int first, int last) {
    SettingsStore store;
    store.openAt(folder);
    for (int n = first; n <= last; ++n) {
        for (const char* key : kKeys) store.setIntegerForKey(key, n);
        store.setStringForKey("CarColor", std::to_string(n));
        store.flush();
    }
}

// The iteration the store on disk holds; fails the test on a mixed set.
int savedIteration(const std::string& folder) {
    SettingsStore store;
    store.openAt(folder);
    const int n = store.getIntegerForKey(kKeys[0], kNothingSaved);
    for (const char* key : kKeys) EXPECT_EQ(store.getIntegerForKey(key, kNothingSaved), n) << key;
    EXPECT_EQ(store.getStringForKey("CarColor", std::to_string(kNothingSaved)), std::to_string(n));
    return n;
}

pid_t startWriter(const std::string& folder, int first, int last) {
    const pid_t pid = fork();
    if (pid == 0) {
        writeIterations(folder, first, last);
        _exit(0);
    }
    return pid;
}

}  // namespace

// A writer killed at random moments, mid-flush or not, leaves the store holding
// the last flush that finished (or the one being written, if its rename made it):
// always one whole iteration, never a broken or mixed file, never older than
// what a reader has already seen.
TEST(SettingsCrash, KilledWriterLeavesOneWholeFlush) {
    ScratchFolder folder;
    srand48(20261223);
    constexpr int kKills = 200;
    constexpr int kEndless = 1 << 30;
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);

    int seen = kNothingSaved;
    int kills = 0;
    for (; kills < kKills && std::chrono::steady_clock::now() < giveUpAt; ++kills) {
        const pid_t pid = startWriter(folder.path(), seen + 1, kEndless);
        ASSERT_GT(pid, 0);
        usleep(static_cast<useconds_t>(lrand48() % 20001));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));

        SCOPED_TRACE("after kill " + std::to_string(kills));
        const int now = savedIteration(folder.path());
        EXPECT_GE(now, seen);
        ASSERT_FALSE(folder.exists("settings.json.corrupt"));
        if (::testing::Test::HasFailure()) break;
        seen = now;
    }
    EXPECT_GT(kills, 0);
    RecordProperty("kills", kills);
    RecordProperty("saved_iterations", seen);

    // A writer left to finish saves exactly what it wrote last.
    const pid_t pid = startWriter(folder.path(), seen + 1, seen + 10);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(savedIteration(folder.path()), seen + 10);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"settings.json"}));
}
