/*
 * Covers reading JSON in two layers. JsonDocument turns text or a file into a value tree, or into
 * one error text that is also logged; the json functions then read that tree without failing,
 * answering a default, null or an empty range when a key is missing or holds another kind. The
 * fixture parses one sample for the reading tests, while the document tests build their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/data/JsonDocument.h"
#include "engine/data/JsonRead.h"
#include "engine/platform/FileUtils.h"
#include "support/ScratchFolder.h"
#include "support/LogCapture.h"

using eng::JsonDocument;
using eng::JsonValue;
namespace json = eng::json;

namespace {

// The two large numbers sit on purpose between types: 3000000000 is past a 32-bit int but fits 64
// bits, and 1e300 fits only a double.
const char* const kOptions = R"({
    "i": 5, "neg": -3, "f": 2.5, "big": 3000000000, "huge": 1e300,
    "s": "text", "t": true, "fa": false, "one": 1, "zero": 0, "strTrue": "true",
    "nul": null, "arr": [10, "b", true], "obj": {"k": 1}
})";

class JsonReadTest : public ::testing::Test {
protected:
    // Fatal, so no test reads from a document that failed to parse.
    void SetUp() override { ASSERT_TRUE(doc.parse(kOptions)); }
    JsonDocument doc;
    // Refers into doc, so it is good only as long as doc lives and is not parsed again.
    const JsonValue& o() const { return doc.root(); }
};

}  // namespace

// Layout options: only the literal true is true; only a missing key defaults.
TEST_F(JsonReadTest, BooleansCountOnlyTheLiteralTrue) {
    // Values that are present but not true are read with a default of true, so a reader that fell
    // back to the default would be caught. A null counts as present here.
    const struct {
        const char* key;
        bool defaultValue;
        bool expected;
    } kCases[] = {
        {"t", false, true},        {"fa", true, false},      {"one", true, false},
        {"zero", true, false},     {"strTrue", true, false}, {"nul", true, false},
        {"arr", true, false},      {"missing", true, true},  {"missing", false, false},
    };
    for (const auto& c : kCases) {
        // The default is part of the trace because the missing key is tried with both.
        SCOPED_TRACE(std::string(c.key) + (c.defaultValue ? " default true" : " default false"));
        EXPECT_EQ(json::getBool(o(), c.key, c.defaultValue), c.expected);
    }
}

TEST_F(JsonReadTest, NumbersAndStringsFallBackToTheDefaultOnTheWrongKind) {
    const struct {
        const char* key;
        int asInt;  // default 99
        float asFloat;  // default -1
        std::string asString;  // default "dflt"
    } kCases[] = {
        {"i", 5, 5.0f, "dflt"},
        {"neg", -3, -3.0f, "dflt"},
        {"f", 2, 2.5f, "dflt"},              // truncated toward zero
        {"big", 99, 3e9f, "dflt"},           // beyond int
        {"s", 99, -1.0f, "text"},
        {"t", 99, -1.0f, "dflt"},            // a boolean is not a number
        {"nul", 99, -1.0f, "dflt"},
        {"obj", 99, -1.0f, "dflt"},
        {"missing", 99, -1.0f, "dflt"},
    };
    // Each key is read as three kinds with defaults that no value in the sample equals, so a
    // fallback cannot be taken for a real result.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(json::getInt(o(), c.key, 99), c.asInt);
        EXPECT_EQ(json::getFloat(o(), c.key, -1.0f), c.asFloat);
        EXPECT_EQ(json::getString(o(), c.key, "dflt"), c.asString);
    }
    EXPECT_EQ(json::getInt64(o(), "big", 0), 3000000000LL);
    // 1e300 is beyond 64 bits, so the default comes back instead of a converted number.
    EXPECT_EQ(json::getInt64(o(), "huge", 7), 7);
    EXPECT_EQ(json::getDouble(o(), "huge", 0), 1e300);
    // Reading keys of something that is not an object answers defaults.
    EXPECT_EQ(json::getInt(*json::find(o(), "arr"), "i", 42), 42);
    EXPECT_FALSE(json::hasKey(*json::find(o(), "s"), "s"));
}

TEST_F(JsonReadTest, ArraysObjectsAndIteration) {
    // A value of the wrong kind gives null just as a missing key does, so callers check one thing
    // before using the pointer.
    EXPECT_EQ(json::getArray(o(), "obj"), nullptr);
    EXPECT_EQ(json::getObject(o(), "arr"), nullptr);
    // Fatal, because the next line dereferences the same result.
    ASSERT_NE(json::getArray(o(), "arr"), nullptr);
    const JsonValue& arr = *json::getArray(o(), "arr");
    EXPECT_EQ(json::size(arr), 3u);
    EXPECT_EQ(json::asInt(*json::item(arr, 0)), 10);
    EXPECT_EQ(json::asString(*json::item(arr, 1)), "b");
    EXPECT_TRUE(json::asBool(*json::item(arr, 2)));
    // Index 3 is one past the last of three items and gives null.
    EXPECT_EQ(json::item(arr, 3), nullptr);
    EXPECT_EQ(json::size(o()), 0u);  // an object is not an array
    EXPECT_EQ(json::getInt(*json::getObject(o(), "obj"), "k", 0), 1);

    // A missing or non-array value iterates as empty.
    EXPECT_EQ(json::items(json::find(o(), "missing")).begin(), json::items(json::find(o(), "missing")).end());
    // The string has characters but no items, so its range is empty too.
    EXPECT_EQ(json::items(json::find(o(), "s")).size(), 0u);
    std::vector<std::string> seen;
    for (const JsonValue& v : json::items(arr)) seen.push_back(v.IsString() ? "s" : v.IsBool() ? "b" : "n");
    EXPECT_EQ(seen, (std::vector<std::string>{"n", "s", "b"}));

    std::vector<std::string> names;
    json::forEachMember(o(), [&](const std::string& name, const JsonValue&) { names.push_back(name); });
    // Every member is visited, the null one included.
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names.front(), "i");  // file order
    EXPECT_EQ(names.back(), "obj");
}

TEST(JsonDocument, BrokenTextNamesTheSourceTheOffsetAndTheProblem) {
    const struct {
        const char* name;
        std::string text;
        std::string expected;  // the whole error
    } kCases[] = {
        {"truncated", R"({"widgetTree": {"x": 1)", "layout.json: offset 22: Missing a comma or '}' after an object member."},
        {"empty", "", "layout.json: offset 0: The document is empty."},
        {"missing colon", R"({"a" 1})", "layout.json: offset 5: Missing a colon after a name of object member."},
        {"trailing comma", "[1,]", "layout.json: offset 3: Invalid value."},
        {"two roots", "{} {}", "layout.json: offset 3: The document root must not be followed by other values."},
        {"bad escape", R"(["\q"])", "layout.json: offset 2: Invalid escape character in string."},
    };
    // Offsets count bytes from zero. The truncated text is 22 bytes long and fails at its end, 22;
    // in "[1,]" the bracket at 3 stands where a value should be.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        JsonDocument doc;
        EXPECT_FALSE(doc.parse(c.text, "layout.json"));
        EXPECT_FALSE(doc.isValid());
        EXPECT_EQ(doc.error(), c.expected);
        // After a failure the root is still readable as null, so the readers can be used on it and
        // answer their defaults.
        EXPECT_TRUE(doc.root().IsNull());
        ASSERT_EQ(log.lines().size(), 1u);
        // The log line may carry more than the error, so it is searched and not compared whole.
        EXPECT_NE(log.lines()[0].find(c.expected), std::string::npos);
    }
}

TEST(JsonDocument, ReparsingClearsAnEarlierErrorAndByteOrderMarkIsSkipped) {
    JsonDocument doc;
    testing_support::LogCapture log;
    // Leaves an error behind for the next parse to clear.
    EXPECT_FALSE(doc.parse("{", "x"));
    ASSERT_TRUE(doc.parse("\xEF\xBB\xBF{\"a\": true}", "x"));
    EXPECT_TRUE(doc.isValid());
    EXPECT_EQ(doc.error(), "");
    EXPECT_TRUE(json::getBool(doc.root(), "a"));
    EXPECT_FALSE(doc.parse("\xEF\xBB\xBF{", "x"));
    // Three bytes of mark and one brace put the end of the text at 4.
    EXPECT_EQ(doc.error(), "x: offset 4: Missing a name for object member.");  // offsets count the mark
}

TEST(JsonDocument, FilesAreReadThroughFileUtils) {
    ScratchFolder scratch;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // FileUtils is one object shared by the whole test program, so it is reset before use and
    // again at the end; otherwise the scratch paths would reach other tests.
    files->resetToDefaults();
    files->setResourceRoot(scratch.path());
    files->setWritablePath(scratch / "writable");
    scratch.write("game/json/ok.json", R"({"name": "btn"})");
    // The text stops after 9 bytes, just where the value should begin, which gives the offset
    // expected below.
    scratch.write("game/json/bad.json", R"({"name": )");

    JsonDocument doc;
    ASSERT_TRUE(doc.parseFile("game/json/ok.json"));
    EXPECT_EQ(json::getString(doc.root(), "name"), "btn");

    testing_support::LogCapture log;
    // The same document is used again, so the failed read also has to replace the good result. The
    // error names the path as it was asked for, not where it lies on disk.
    EXPECT_FALSE(doc.parseFile("game/json/bad.json"));
    EXPECT_EQ(doc.error(), "game/json/bad.json: offset 9: Invalid value.");
    EXPECT_EQ(log.lines().size(), 1u);
    // Cleared so that the next count covers only the missing file.
    log.clear();
    EXPECT_FALSE(doc.parseFile("game/json/absent.json"));
    EXPECT_NE(doc.error().find("game/json/absent.json"), std::string::npos);
    EXPECT_EQ(log.lines().size(), 1u);  // the missing file is told once, not twice
    files->resetToDefaults();
}
