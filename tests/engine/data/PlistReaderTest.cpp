/*
 * Covers turning property-list XML into a tree of PlistValue. A parse either fills the value and
 * clears the error, or leaves the value empty and gives one reason, which is also logged. The good
 * sample is read by slash-separated paths and typed getters that fall back to defaults; the other
 * tests go through data decoding, broken texts and files found by FileUtils.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/PlistReader.h"
#include "engine/platform/FileUtils.h"
#include "support/ScratchFolder.h"
#include "support/LogCapture.h"

using eng::PlistReader;
using eng::PlistValue;

namespace {

// Holds one value of each kind plus some harder spots: angle appears twice, a comment stands
// between entries, the data is spread over lines, and one string is an empty element.
const char* const kParticle = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>maxParticles</key>     <integer>120</integer>
    <key>angle</key>            <real>-90.5</real>
    <key>duration</key>         <integer>-1</integer>
    <key>speed</key>            <real>1e2</real>
    <key>blendAdditive</key>    <true/>
    <key>rotationIsDir</key>    <false/>
    <key>textureFileName</key>  <string>particles/star &amp; moon.png</string>
    <key>padded</key>           <string>  two spaces  </string>
    <key>empty</key>            <string/>
    <!-- comments are not values -->
    <key>textureImageData</key> <data>
        SGVsbG8s
        IHNhbmQh
    </data>
    <key>made</key>             <date>2026-07-01T10:00:00Z</date>
    <key>curves</key>
    <array>
        <string>0,1,2</string>
        <dict>
            <key>points</key>
            <array><string>{1,2}|{0,0}|{3,4}</string></array>
        </dict>
        <array/>
    </array>
    <key>angle</key>            <real>45</real>
</dict>
</plist>
)";

}  // namespace

TEST(PlistReader, ReadsEveryValueKindAndFindsThemByPath) {
    PlistValue root;
    // Filled in beforehand to show that a successful parse clears an old error.
    std::string error = "poison";
    ASSERT_TRUE(PlistReader::parseString(kParticle, &root, &error, "star.plist")) << error;
    EXPECT_EQ(error, "");
    ASSERT_TRUE(root.isDict());

    // Each value is read through all four getters, so a row also states what the getters of other
    // kinds answer. A date is readable as text, but a number is not.
    const struct {
        const char* path;
        PlistValue::Type type;
        std::string text;  // asString
        double real;       // asReal (integers convert)
        int integer;       // asInt (reals truncate), default -7
        bool flag;         // asBool, default false
    } kCases[] = {
        {"maxParticles", PlistValue::Type::Integer, "", 120, 120, false},
        {"angle", PlistValue::Type::Real, "", 45, 45, false},  // a repeated key takes the later value
        {"duration", PlistValue::Type::Integer, "", -1, -1, false},
        {"speed", PlistValue::Type::Real, "", 100, 100, false},
        {"blendAdditive", PlistValue::Type::Bool, "", 0, -7, true},
        {"rotationIsDir", PlistValue::Type::Bool, "", 0, -7, false},
        {"textureFileName", PlistValue::Type::String, "particles/star & moon.png", 0, -7, false},
        {"padded", PlistValue::Type::String, "  two spaces  ", 0, -7, false},
        {"empty", PlistValue::Type::String, "", 0, -7, false},
        {"made", PlistValue::Type::Date, "2026-07-01T10:00:00Z", 0, -7, false},
        {"curves/0", PlistValue::Type::String, "0,1,2", 0, -7, false},
        {"curves/1/points/0", PlistValue::Type::String, "{1,2}|{0,0}|{3,4}", 0, -7, false},
        {"curves/2", PlistValue::Type::Array, "", 0, -7, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        // A path part names a key inside a dict and an index inside an array: curves/1/points/0
        // goes dict, array, dict, array.
        const PlistValue* v = root.find(c.path);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type(), c.type);
        EXPECT_EQ(v->asString(), c.text);
        EXPECT_EQ(v->asReal(), c.real);
        EXPECT_EQ(v->asInt(-7), c.integer);
        EXPECT_EQ(v->asBool(false), c.flag);
    }
    // The line breaks and indentation inside the element are not part of the data and must be
    // skipped.
    const std::vector<uint8_t>& data = root.find("textureImageData")->asData();
    EXPECT_EQ(std::string(data.begin(), data.end()), "Hello, sand!");

    // Keys keep file order; the repeated key keeps its first place.
    ASSERT_EQ(root.members().size(), 12u);
    // Thirteen keys give twelve members, because the second angle replaces the value of the first
    // and adds no entry.
    EXPECT_EQ(root.members()[0].first, "maxParticles");
    EXPECT_EQ(root.members()[1].first, "angle");
    EXPECT_EQ(root.members()[11].first, "curves");

    // curves has three items, so 3 is one past the end; x and -1 are no indices, and maxParticles
    // is a number with nothing inside it.
    for (const char* absent : {"nothing", "curves/3", "curves/x", "curves/-1", "maxParticles/0", "curves/1/none"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(root.find(absent), nullptr);
    }
    EXPECT_EQ(root.getFloat("angle", 0), 45.0f);
    EXPECT_EQ(root.getInt("textureFileName", 3), 3);  // a string is not a number
    // The other way round holds too: a number is not turned into text, so the default comes back.
    EXPECT_EQ(root.getString("maxParticles", "d"), "d");
    EXPECT_EQ(root.find("curves")->size(), 3u);
}

TEST(PlistReader, DataIsBase64Decoded) {
    // Whitespace between characters is allowed. A foreign character, a lone character, which
    // carries just 6 of a byte's 8 bits, and more data after the padding are all refused. The
    // fifth case gives its length because its bytes include zeros, which would end a plain string.
    const struct {
        const char* base64;
        std::string bytes;  // "!" = rejected
    } kCases[] = {
        {"", ""},
        {"TQ==", "M"},
        {"TWE=", "Ma"},
        {"TWFu", "Man"},
        {"AP8A\n\t//8=", std::string("\0\xff\0\xff\xff", 5)},
        {"TWF*", "!"},
        {"T", "!"},
        {"TQ==TQ==", "!"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.base64);
        testing_support::LogCapture log;
        PlistValue v;
        // The value stands directly under the root, with no dict around it. The error and source
        // name are left out, as both are optional.
        const bool ok = PlistReader::parseString(std::string("<plist><data>") + c.base64 + "</data></plist>", &v);
        if (c.bytes == "!") {
            EXPECT_FALSE(ok);
            EXPECT_EQ(log.lines().size(), 1u);
            // Nothing was decoded, so the byte comparison below does not apply.
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(std::string(v.asData().begin(), v.asData().end()), c.bytes);
    }
}

// Builds the deeply nested text below; a count of zero or less gives an empty string.
static std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(PlistReader, BrokenDocumentsFailWithAReason) {
    // A std::string copy, so the truncated cases can be cut out of the good sample.
    const std::string full = kParticle;
    const struct {
        const char* name;
        std::string text;
        std::string reason;  // part of the error
    } kCases[] = {
        {"not XML", "this is not a plist", "offset 19: No document element found"},
        {"truncated mid-way", full.substr(0, full.size() / 2), "Start-end tags mismatch"},
        {"truncated before </plist>", full.substr(0, full.find("</plist>")), "Start-end tags mismatch"},
        {"mismatched tags", "<plist><dict></array></plist>", "offset 15: Start-end tags mismatch"},
        {"empty text", "", "offset 0: No document element found"},
        {"wrong root", "<dict><key>a</key><true/></dict>", "the root is <dict>, not <plist>"},
        {"empty plist", "<plist version=\"1.0\">  </plist>", "<plist> holds no value"},
        {"unknown element", "<plist><dict><key>a</key><float>1</float></dict></plist>",
         "<float> is not a property-list value"},
        {"bad integer", "<plist><integer>12abc</integer></plist>", "bad <integer> \"12abc\""},
        {"integer too big", "<plist><integer>99999999999999999999</integer></plist>", "bad <integer>"},
        {"bad real", "<plist><real></real></plist>", "bad <real>"},
        {"key without value", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",
         "key \"a\" has no value"},
        {"last key without value", "<plist><dict><key>a</key></dict></plist>", "key \"a\" has no value"},
        {"value without key", "<plist><dict><true/></dict></plist>", "<true> in <dict> without a <key>"},
        {"nested past the cap", "<plist>" + repeated("<array>", 100000) + repeated("</array>", 100000) + "</plist>", "nested deeper than 256"},
        {"raw bytes in a value", "<plist><integer>\x1b[2J\x01</integer></plist>", "bad <integer> \"\\x1B[2J\\x01\""},
    };
    // The nested case has 100000 levels, so the reader has to stop at its limit of 256 and not
    // follow them all. In the raw-bytes case control characters must appear escaped, so that the
    // message stays printable in a log.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        // Starts with a value, so the isNone() check proves that a failed parse empties the output
        // and does not merely leave it alone.
        PlistValue v = PlistValue::makeString("poison");
        std::string error;
        EXPECT_FALSE(PlistReader::parseString(c.text, &v, &error, "broken.plist"));
        EXPECT_TRUE(v.isNone());
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the error begins with the source name.
        EXPECT_EQ(error.rfind("broken.plist: ", 0), 0u) << error;
        // Some reasons are only part of the message, hence a search and not a comparison.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(error), std::string::npos);
    }
}

TEST(PlistReader, FilesAreReadThroughFileUtils) {
    ScratchFolder scratch;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The FileUtils object is shared with other tests, so it is put back to its defaults both
    // before and after use.
    files->resetToDefaults();
    files->setResourceRoot(scratch.path());
    files->setWritablePath(scratch / "writable");
    scratch.write("particles/finish.plist", "<plist><dict><key>n</key><integer>3</integer></dict></plist>");

    PlistValue v;
    std::string error;
    ASSERT_TRUE(PlistReader::parseFile("particles/finish.plist", &v, &error));
    EXPECT_EQ(v.getInt("n"), 3);

    testing_support::LogCapture log;
    // v still holds the dict from the good file, so this also shows that a missing file clears an
    // earlier result.
    EXPECT_FALSE(PlistReader::parseFile("particles/absent.plist", &v, &error));
    EXPECT_TRUE(v.isNone());
    EXPECT_NE(error.find("particles/absent.plist"), std::string::npos);
    EXPECT_EQ(log.lines().size(), 1u);  // told once, by the file layer
    files->resetToDefaults();
}
