/*
 * Checks the YRUtils helpers for text, file names, angles, screen coordinates, curve points, click
 * throttling and files. Most tests run a table of inputs and expected results, with SCOPED_TRACE
 * naming the failing row. Some helpers keep static state, such as the click times and the device
 * bridge, so their tests reset it before or after use. Where time or a view is needed, a Robot is
 * created first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "../fixtures/RecordingDeviceBridge.h"
#include "support/Robot.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "framework/platform/YRUtils.h"
#include "support/ScratchFolder.h"

namespace {

using Strings = std::vector<std::string>;

// The delimiters argument is a set of characters. A leading delimiter gives an empty first part,
// but a run counts as one and a trailing one adds nothing: ",a,,b," becomes "", "a", "b". Empty
// text still gives one empty part.
TEST(YRUtilsText, Split) {
    struct Case { const char* text; const char* delimiters; Strings parts; };
    const Case cases[] = {
        {",a,,b,", ",", {"", "a", "b"}},
        {"", ",", {""}},
        {"a|b;c", "|;", {"a", "b", "c"}},
        {"abc", ",", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Strings out;
        YRUtils::split(c.text, c.delimiters, out);
        EXPECT_EQ(out, c.parts);
    }
}

// Text formed by a replacement is searched again: "aab" becomes "ab" and then "b". This must not
// happen when the replacement contains the search text, as "." to ".." would never end. An empty
// search text leaves the input as it is.
TEST(YRUtilsText, ReplaceAllEndsEvenWhenTheReplacementContainsTheText) {
    struct Case { const char* name; const char* text; const char* from; const char* to; const char* result; };
    const Case cases[] = {
        {"plain", "a-b-c", "-", "+", "a+b+c"},
        {"new occurrence formed", "aab", "ab", "b", "b"},
        {"replacement contains the text", "a.b", ".", "..", "a..b"},
        {"empty search text", "abc", "", "x", "abc"},
        {"nothing found", "abc", "z", "x", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YRUtils::replaceAll(std::string(c.text), c.from, c.to), c.result);
    }
}

TEST(YRUtilsText, NumbersColoursAndPositions) {
    // The last argument is a minimum width: 7 is padded to "007", while 12 keeps both digits at
    // width 1.
    EXPECT_EQ(YRUtils::stringAddInt(std::string("pic"), 7, 3), "pic007");
    EXPECT_EQ(YRUtils::stringAddInt(std::string("pic"), 12, 1), "pic12");

    float x = -1, y = -1;
    YRUtils::parsePositionCString("{12.5,-3}", x, y);
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, -3.0f);
    // A position with one number must leave both outputs untouched, not just the second; the 7s
    // make a partial write visible.
    x = y = 7;
    YRUtils::parsePositionCString("{12.5}", x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);

    // A colour needs three parts, otherwise it is black. An empty part counts as 0, so unlike in
    // split, neighbouring separators are not merged.
    struct Colour { const char* text; eng::Color3B colour; };
    const Colour colours[] = {
        {"255|128|0", {255, 128, 0}},
        {"255|128", eng::Color3B::Black},
        {"1||3", {1, 0, 3}},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(YRUtils::parseColorString(c.text), c.colour);
    }

    std::vector<int> ints;
    YRUtils::parseIntString("3,14,7", ints);
    EXPECT_EQ(ints, (std::vector<int>{3, 14, 7}));
    // Emptied first, so that the check proves the call adds no element for empty text.
    ints.clear();
    YRUtils::parseIntString("", ints);
    EXPECT_TRUE(ints.empty());
}

TEST(YRUtilsText, FileNames) {
    // A null expected value means that just the length is checked. The suffix helpers look at the
    // end of the name before the extension: a match in a folder name stays, a suffix already
    // present is not added again, and a name without an extension is left alone.
    struct Case { const char* name; std::string actual; const char* expected; };
    const Case cases[] = {
        {"numbered pair", YRUtils::createFileNameSuffix("star", 2, 10, 2), "star02-10.png"},
        {"numbered", YRUtils::createFileName("pic", 3, 2), "pic03.png"},
        {"numbered with extension", YRUtils::createFileName("snd", 1, 3, ".mp3"), "snd001.mp3"},
        {"long names fit", YRUtils::createFileName(std::string(150, 'a'), 1, 1), nullptr},
        {"remove suffix", YRUtils::removeFileSuffix("a/b_s.png", "_s"), "a/b.png"},
        {"suffix in a folder stays", YRUtils::removeFileSuffix("a_s/b.png", "_s"), "a_s/b.png"},
        {"add suffix", YRUtils::addFileSuffix("a/b.png", "_s", "1"), "a/b_s1.png"},
        {"add suffix twice", YRUtils::addFileSuffix("a/b_s1.png", "_s", "1"), "a/b_s1.png"},
        {"add suffix without extension", YRUtils::addFileSuffix("a/b", "_s", "1"), "a/b"},
        {"path", YRUtils::getFilePath("a/b/c.png"), "a/b/"},
        {"file name", YRUtils::getFileName("a/b/c.png"), "c.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            EXPECT_EQ(c.actual, c.expected);
        } else {
            // 150 letters, the digit "1" and ".png" make 155 characters, so nothing was cut off.
            EXPECT_EQ(c.actual.size(), 150u + 1 + 4);
        }
    }
    EXPECT_EQ(YRUtils::getFileNameNo("a/b/12.png"), 12);
    // Without a folder in front the result is -1, even though the name is a number.
    EXPECT_EQ(YRUtils::getFileNameNo("12.png"), -1);
    // The arguments are prefix, count, first number and digit width: three names starting at 4.
    EXPECT_EQ(YRUtils::createFileList("p", 3, 4, 2), (Strings{"p04.png", "p05.png", "p06.png"}));
}

// The angle runs counter-clockwise from the second point to the first, in the range 0 to 360, so
// straight down is 270 and not -90. Two equal points give 180.
TEST(YRUtilsGeometry, AnglesBetweenPoints) {
    struct Case { eng::Vec2 a; float degrees; };
    const Case cases[] = {{{1, 1}, 45}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270}, {{1, -1}, 315}, {{0, 0}, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(YRUtils::twoPointDegreeNormal(c.a, {0, 0}), c.degrees, 1e-3);
    }
    // The difference is the shorter way round and has no sign: 350 - 10 = 340, and 360 - 340 = 20.
    EXPECT_FLOAT_EQ(YRUtils::subDegree(10, 350), 20);
    EXPECT_FLOAT_EQ(YRUtils::subDegree(350, 10), 20);
    EXPECT_FLOAT_EQ(YRUtils::subDegree(30, 10), 20);
    EXPECT_FLOAT_EQ(YRUtils::subDegree(10, 30), 20);
}

TEST(YRUtilsGeometry, DesignToDeviceFollowsTheViewport) {
    testing_support::Robot robot;
    eng::View* view = eng::Director::getInstance()->getView();
    // A frame twice the design height: scale 2, and 2 x 1363 - 2000 = 726 px cropped.
    view->setFrameSize(2000, 1536);
    // NoBorder takes the larger of the two ratios, 2000 / 1363 = 1.47 and 1536 / 768 = 2, so the
    // width overflows the frame.
    view->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NoBorder);
    const float vx = view->getViewportRect().origin.x;
    ASSERT_FLOAT_EQ(view->getScaleX(), 2.0f);
    // The second argument chooses how often the viewport's x origin is added to the scaled value:
    // once for 0, not at all for 1, twice for 2. If the 726 px are cropped evenly, the origin is
    // -363 and the results are -163, 200 and -526.
    EXPECT_EQ(YRUtils::design2RuntimeX(100, 0), static_cast<int>(200 + vx));
    EXPECT_EQ(YRUtils::design2RuntimeX(100, 1), 200);
    EXPECT_EQ(YRUtils::design2RuntimeX(100, 2), static_cast<int>(200 + 2 * vx));
    // A width has no origin, so it is just divided by the scale: 200 / 2.
    EXPECT_FLOAT_EQ(YRUtils::runtime2DesignW(200), 100);
}

TEST(YRUtilsCurves, PointsSpacedInTheCurveParameter) {
    // A straight segment of length 100 with controls at a third and two thirds.
    std::vector<eng::Vec2> points;
    // Evenly spaced controls make x linear in the parameter. Point i lies at i / 9 of the way for
    // i = 0 to 8, so the end point at 100 is not part of the list.
    YRUtils::getPointVector(points, {0, 0}, {33.333333f, 0}, {66.666667f, 0}, {100, 0}, 10, 10);
    ASSERT_EQ(points.size(), 9u);
    EXPECT_NEAR(points[1].x, 100.0f / 9.0f, 1e-3);
    EXPECT_NEAR(points[8].x, 800.0f / 9.0f, 1e-3);
}

TEST(YRUtilsClicks, ThrottleFromTheLastAcceptedClick) {
    testing_support::Robot robot;  // manual clock
    // The click times are static and would otherwise carry over from earlier tests.
    YRUtils::resetClickThrottle();
    EXPECT_TRUE(YRUtils::canClick("photos", 2000));
    robot.waitMilliseconds(1500);
    EXPECT_FALSE(YRUtils::canClick("photos", 2000));
    // 1500 + 501 = 2001 ms since the accepted click, but just 501 ms since the refused one.
    robot.waitMilliseconds(501);
    EXPECT_TRUE(YRUtils::canClick("photos", 2000)) << "a refused click does not extend the wait";
    // Each key has its own wait, so a click on "photos" does not hold back "other".
    EXPECT_TRUE(YRUtils::canClick("other", 2000));
}

TEST(YRUtilsFiles, CopyFileWithAMissingSourceLeavesTheTargetAlone) {
    ScratchFolder scratch;
    const std::string folder = scratch.folder();
    ASSERT_FALSE(folder.empty());
    const std::string target = std::string(folder) + "/target.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // copy is tried.
    std::ofstream(target) << "keep me";
    // The target must not be opened for writing until the source is known to exist, as opening
    // would empty it.
    EXPECT_FALSE(YRUtils::copyFile(std::string(folder) + "/missing.txt", target));
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
}

TEST(YRUtilsFiles, PackagedFolderListingComesFromTheDeviceAndSorts) {
    auto owned = std::make_unique<RecordingDeviceBridge>();
    // The reply is one string with "|" after each name; the trailing one must not produce an extra
    // file.
    owned->answers[28] = "b.png|a.png|";
    // Ownership moves to YRUtils below, so this plain pointer is kept for looking at the recorded
    // calls.
    RecordingDeviceBridge* bridge = owned.get();
    testing_support::Robot robot;
    YRUtils::setDeviceBridge(std::move(owned));
    // Mode 0 keeps the order of the reply, while 1 and 2 both give ascending names here. The
    // folder is put in front of each name.
    struct Case { int sortMode; Strings expected; };
    const Case cases[] = {
        {0, {"pics/b.png", "pics/a.png"}},
        {1, {"pics/a.png", "pics/b.png"}},
        {2, {"pics/a.png", "pics/b.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortMode);
        Strings out;
        YRUtils::getFolderFiles("pics", out, ".png", c.sortMode);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(bridge->last(), "retstring 28 pics|.png");
    }
    // The bridge is static state; clearing it keeps the canned answers out of later tests.
    YRUtils::setDeviceBridge(nullptr);
}

}  // namespace
