/*
 * Checks that the rating page opens only after a grown-up's multiplication question has been
 * answered rightly and the rating question accepted. Dialogs and page opening are replaced by
 * functions that record their calls, and a script decides which button gets pressed. The dialog
 * function works out the right product from the question's own text. Other tests cover the choices
 * offered by the check, the start at which the automatic request appears, and the log lines of
 * headless runs and other actions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "support/ScratchFolder.h"
#include "framework/platform/DesktopDeviceBridge.h"
#include "framework/platform/ParentsCheck.h"
#include "support/LogCapture.h"

namespace {

// Answers "how much is A x B?" from the question itself, as a grown-up would.
int productIndex(const std::string& question, const std::vector<std::string>& buttons) {
    // For "is 6 x 7" it looks for a button reading "42". The first "is " must be the one before
    // the numbers: an earlier one in the text, even inside "This ", makes the scan fail and the
    // result -1.
    int a = 0, b = 0;
    const size_t is = question.find("is ");
    if (is == std::string::npos || std::sscanf(question.c_str() + is + 3, "%d x %d", &a, &b) != 2) return -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == std::to_string(a * b)) return int(i);
    return -1;
}

TEST(ParentsCheck, TheProductIsOneOfDistinctChoicesAndOnlyItPasses) {
    std::set<int> productPlaces;
    for (int seed = 0; seed < 60; ++seed) {
        int draws = 0;
        // Stands in for a random source with repeatable draws: seed 2 gives 14, 17, 20 and so on,
        // taken modulo n, so the results stay from 0 to n - 1.
        const ParentsCheck check = ParentsCheck::make([&](int n) { return (seed * 7 + draws++ * 3) % n; });
        SCOPED_TRACE(check.question());
        std::vector<std::string> buttons;
        for (int c : check.choices()) buttons.push_back(std::to_string(c));
        const int right = productIndex(check.question(), buttons);
        ASSERT_GE(right, 0);
        productPlaces.insert(right);
        // A set drops duplicates, so equal sizes mean that no choice appears twice.
        EXPECT_EQ(std::set<int>(check.choices().begin(), check.choices().end()).size(), check.choices().size());
        // Runs one step past both ends, so -1 and the index just after the last choice must fail
        // too.
        for (int i = -1; i <= int(check.choices().size()); ++i) EXPECT_EQ(check.passes(i), i == right) << i;
    }
    EXPECT_EQ(productPlaces.size(), 3u);  // a child cannot learn where the answer sits
}

class DesktopRating : public ::testing::Test {
protected:
    // Gives saved data a folder of its own, so a start count kept by one test does not reach the
    // next.
    void SetUp() override { eng::FileUtils::getInstance()->setWritablePath(scratch_.path()); }
    void TearDown() override { eng::FileUtils::getInstance()->resetToDefaults(); }

    // A window bridge whose dialogs answer from `script`: for the parents'
    // check "right", "wrong" or "cancel"; for the rating question its button.
    DesktopDeviceBridge windowBridge(std::vector<std::string> script) {
        DesktopDeviceBridge::Options options;
        options.headless = false;
        // The script is copied because the function outlives this call, while the fixture is
        // captured by pointer and must outlive the bridge.
        options.dialog = [this, script](const std::string&, const std::string& text,
                                        const std::vector<std::string>& buttons) {
            dialogs_.push_back(text);
            // The text has already been recorded, so the first dialog sees size 1 and reads
            // script[0]. The place in the script thus depends on dialogs_, which has to be emptied
            // before a new script starts. Past its end the answer is "cancel".
            const std::string step = dialogs_.size() <= script.size() ? script[dialogs_.size() - 1] : "cancel";
            if (step == "right") return productIndex(text, buttons);
            // Steps to the next choice and wraps before the last button, which is the way out:
            // with four buttons, a right answer at 2 gives (2 + 1) % 3 = 0.
            if (step == "wrong") return (productIndex(text, buttons) + 1) % int(buttons.size() - 1);
            for (size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i] == step) return int(i);
            return int(buttons.size()) - 1;  // the way out
        };
        options.openUrl = [this](const std::string& url) { opened_.push_back(url); };
        return DesktopDeviceBridge(options);
    }

    ScratchFolder scratch_;
    std::vector<std::string> dialogs_;
    std::vector<std::string> opened_;
};

TEST_F(DesktopRating, OnlyAGrownUpReachesTheRatingPage) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        size_t dialogs;
        bool opens;
    };
    const Case cases[] = {
        {"wrong product", {"wrong"}, 1, false},
        {"cancelled check", {"Cancel"}, 1, false},
        {"right product, not now", {"right", "Not now"}, 2, false},
        {"right product, rate", {"right", "Rate"}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.clear();
        opened_.clear();
        DesktopDeviceBridge bridge = windowBridge(c.script);
        // The question holds a comma of its own, so cutting at each comma would give five fields
        // where four are meant.
        bridge.actionVoid(23, "Pelmora,Do you like it? Rate it, please!,http://store/p,0");
        // Has to stop the test on a mismatch, since dialogs_ is indexed right below.
        ASSERT_EQ(dialogs_.size(), c.dialogs);
        EXPECT_NE(dialogs_[0].find("For grown-ups"), std::string::npos);
        if (c.dialogs > 1) {
            EXPECT_EQ(dialogs_[1], "Do you like it? Rate it, please!");  // commas kept
        }
        EXPECT_EQ(opened_, c.opens ? std::vector<std::string>{"http://store/p"} : std::vector<std::string>{});
    }
}

TEST_F(DesktopRating, TheStartUpRequestAsksOnTheThirdStartOnly) {
    std::vector<size_t> dialogsAfterStart;
    // dialogs_ is not emptied between starts, so the list is a running total: 0, 0, 1, 1, 1 means
    // one dialog at the third start. Cancelling it does not bring the question back later, and the
    // count has to survive from one bridge to the next.
    for (int start = 1; start <= 5; ++start) {
        DesktopDeviceBridge bridge = windowBridge({"Cancel"});  // a new process every start
        bridge.actionVoid(22, ",Rate us,http://store/p,1");
        dialogsAfterStart.push_back(dialogs_.size());
    }
    EXPECT_EQ(dialogsAfterStart, (std::vector<size_t>{0, 0, 1, 1, 1}));
}

TEST_F(DesktopRating, HeadlessTakesTheScriptedAnswerAndShowsNothing) {
    for (int code : {0, 1}) {
        SCOPED_TRACE(code);
        testing_support::LogCapture log;
        DesktopDeviceBridge::Options options;
        options.headless = true;
        options.scriptedAnswerCode = code;
        // A dialog function is supplied although none should be called, so that a call would be
        // recorded and noticed.
        options.dialog = [this](const std::string&, const std::string& text, const std::vector<std::string>&) {
            dialogs_.push_back(text);
            return 0;
        };
        DesktopDeviceBridge bridge(options);
        for (int action : {22, 23}) bridge.actionVoid(action, ",Rate us,http://store/p,1");
        EXPECT_TRUE(dialogs_.empty());
        // Both actions log a request straight away, so the start-up one does not wait for a third
        // start here.
        EXPECT_EQ(log.count("[debug] YRUtils: rating request: "), 2u);
        // The page address appears in both lines for answer code 1 and in neither for 0.
        EXPECT_EQ(log.count("http://store/p"), code == 1 ? 2u : 0u);
    }
}

TEST_F(DesktopRating, OtherActionsLogAtDebugLevelSayingWhatTheyAre) {
    testing_support::LogCapture log;
    DesktopDeviceBridge bridge = windowBridge({});
    bridge.actionVoid(14, "");
    // A number the bridge does not know is logged with its text, and the test goes on as before.
    bridge.actionVoid(999, "x");
    EXPECT_TRUE(log.contains("[debug] YRUtils: device action: start-up finished (14)")) << log.lines().size();
    EXPECT_TRUE(log.contains("[debug] YRUtils: device action: unknown action (999): x"));
    EXPECT_TRUE(dialogs_.empty());
}

}  // namespace
