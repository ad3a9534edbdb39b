/*
 * Feeds command lines to app::parseAppOptions and checks either the fields it fills in or the
 * message it gives. Both tests go through parse(), which builds the argument array. Good lines are
 * compared field by field, while bad ones must return false with an error that mentions the
 * offending option or the expected form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppOptions.h"

namespace {

// Takes args by value so it can put a program name at the front, where argv[0] belongs; the tests
// list only the real options. The array has no closing null, so the count is what bounds it.
bool parse(std::vector<const char*> args, app::AppOptions* options, std::string* error) {
    args.insert(args.begin(), "pelmora");
    return app::parseAppOptions(int(args.size()), args.data(), options, error);
}

TEST(AppOptions, GoodCommandLines) {
    // The same object goes through all the parses below, so each block checks the fields its own
    // command line sets.
    app::AppOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, &o, &error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.windowWidth, 1363);
    EXPECT_EQ(o.windowHeight, 768);
    EXPECT_EQ(o.frames, -1);

    ASSERT_TRUE(parse({"--headless", "--window", "800x600", "--frames", "12", "--screenshot", "a.png"}, &o, &error));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 600);
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.screenshotFile, "a.png");

    ASSERT_TRUE(parse({"--shots", "0.5,2,10", "--out", "/tmp/x", "--seconds", "1.25"}, &o, &error));
    // The list is split at its commas and kept twice, as numbers and as the typed text, with
    // matching positions.
    EXPECT_EQ(o.shotTimes, (std::vector<double>{0.5, 2, 10}));
    EXPECT_EQ(o.shotNames, (std::vector<std::string>{"0.5", "2", "10"}));  // file names keep the text
    EXPECT_EQ(o.outDir, "/tmp/x");
    EXPECT_DOUBLE_EQ(o.seconds, 1.25);

    ASSERT_TRUE(parse({"--resources", "r", "--override", "o", "--writable", "w", "--showcase", "--verbose"}, &o,
                      &error));
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.resourcesDir, "r");
    EXPECT_EQ(o.overrideDir, "o");
    EXPECT_EQ(o.writableDir, "w");
    EXPECT_TRUE(o.showcase);

    ASSERT_TRUE(parse({"--goto", "13@4.5"}, &o, &error));
    EXPECT_EQ(o.gotoScene, 13);
    EXPECT_DOUBLE_EQ(o.gotoAt, 4.5);
}

TEST(AppOptions, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        // A piece of text the error must contain; the full wording is left free.
        const char* mentions;
    };
    // Several cases have the right shape but a value out of range: "0x600" is refused with the
    // same WxH hint as a missing x, and scene 15 lies just past the allowed 1-14.
    const Case cases[] = {
        {"unknown option", {"--fullscreen"}, "--fullscreen"},
        {"value missing at the end", {"--frames"}, "--frames"},
        {"window without x", {"--window", "800"}, "WxH"},
        {"window of zero width", {"--window", "0x600"}, "WxH"},
        {"negative frames", {"--frames", "-3"}, "whole number"},
        {"frames with junk", {"--frames", "12a"}, "whole number"},
        {"seconds not a number", {"--seconds", "soon"}, "seconds"},
        {"empty shot in the list", {"--shots", "1,,2"}, "bad item"},
        {"negative shot", {"--shots", "-1"}, "bad item"},
        {"scene change without a time", {"--goto", "13"}, "--goto"},
        {"scene change to no scene", {"--goto", "15@2"}, "1-14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so nothing parsed earlier can influence the result.
        app::AppOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, &o, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

}  // namespace
