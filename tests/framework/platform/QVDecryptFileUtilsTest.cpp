/*
 * Scrambles bytes with QVDecryptFileUtils, stores them in a scratch folder and reads them back
 * through eng::FileUtils, so decryption is exercised inside the ordinary read path. Scrambled data
 * is recognised by a three-byte trailer, and data without it passes through unchanged. The key
 * table used to scramble must come from the same key the layer was switched on with. Both
 * utilities are singletons shared by the tests, so what one test sets has to be undone before the
 * next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "framework/platform/QVDecryptFileUtils.h"
#include "support/ScratchFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A scratch pack folder the file utilities read from; the layer is switched
// off and the roots restored afterwards.
class DecryptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty folder, writeFile would build "/name" and aim at the root of the file
        // system.
        ASSERT_FALSE(folder.empty());
        eng::FileUtils::getInstance()->setResourceRoot(folder);
    }
    void TearDown() override {
        QVDecryptFileUtils::getInstance()->setDecryptEnabled(false, "");
        eng::FileUtils::getInstance()->resetToDefaults();
    }
    void writeFile(const std::string& name, const Bytes& bytes) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes read(const std::string& name) {
        Bytes bytes;
        // Tests write different bytes under the same name, so entries remembered from an earlier
        // read are dropped first.
        eng::FileUtils::getInstance()->purgeCachedEntries();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(eng::FileUtils::getInstance()->getDataFromFile(name, &bytes));
        return bytes;
    }

    // Declared before folder, whose initializer calls it.
    ScratchFolder scratch;
    const std::string folder = scratch.folder();
};

// The same size and seed give the same bytes on every run, so a failure can be repeated. Each byte
// is the low 8 bits of one generator value.
Bytes randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

TEST_F(DecryptTest, EveryScrambledFileReadsBackAsItsPlainBytes) {
    const auto table = QVDecryptFileUtils::makeKeyTable(QVDecryptFileUtils::kDefaultKey);
    struct Case {
        const char* name;
        Bytes plain;
    };
    // The sizes probe the edges: no body at all, bodies shorter than the trailer, and long ones.
    // The six-byte case that ends like a trailer is stored as nine bytes and must come back as
    // six, so just one trailer may be taken off.
    const Case cases[] = {
        {"an empty file", {}},
        {"one byte", {0x42}},
        {"two bytes", {0xAF, 'Q'}},
        {"a file ending like the trailer", {1, 2, 3, 0xAF, 'Q', 'V'}},
        {"a small picture's worth", randomBytes(5000, 1)},
        {"past the first period change", randomBytes(200000, 2)},
    };
    ASSERT_TRUE(QVDecryptFileUtils::getInstance()->setDecryptEnabled(true, QVDecryptFileUtils::kDefaultKey));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stored = QVDecryptFileUtils::scrambled(c.plain, table);
        ASSERT_EQ(stored.size(), c.plain.size() + 3);
        // An empty body equals its plain form under any key, and a very short one could match by
        // chance, so only longer ones are compared.
        if (c.plain.size() > 16) {
            EXPECT_NE(Bytes(stored.begin(), stored.end() - 3), c.plain);  // it really scrambles
        }
        writeFile("file.bin", stored);
        EXPECT_EQ(read("file.bin"), c.plain);
    }
}

TEST_F(DecryptTest, PlainFilesReadTheSameWithTheLayerOnOrOff) {
    // The pack's own kind of file: a PNG header and some data, no trailer.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const Bytes rest = randomBytes(3000, 3);
    png.insert(png.end(), rest.begin(), rest.end());
    writeFile("plain.png", png);
    writeFile("tiny", {'Q', 'V'});  // two bytes are always plain
    // Read before the layer is switched on, as the baseline for the reads below.
    const Bytes off = read("plain.png");
    // The key does not matter here: without the trailer no byte is changed.
    ASSERT_TRUE(QVDecryptFileUtils::getInstance()->setDecryptEnabled(true, "any key"));
    EXPECT_EQ(read("plain.png"), off);
    EXPECT_EQ(read("plain.png"), png);
    EXPECT_EQ(read("tiny"), (Bytes{'Q', 'V'}));
}

TEST_F(DecryptTest, TheTrailerAloneIsAnEmptyFile) {
    Bytes buffer = {0xAF, 'Q', 'V'};
    // Works in place on the buffer, and the test sets no key first. Removing the three trailer
    // bytes leaves nothing to unscramble.
    QVDecryptFileUtils::getInstance()->decryptData(buffer);
    EXPECT_TRUE(buffer.empty());
}

TEST(DecryptKeyTable, ShortKeysRepeatAndLongKeysAreCutAt256Bytes) {
    const std::string key300(300, 'k');
    std::string key300b = key300;
    key300b[280] = 'z';  // past the 256 bytes that count
    // A short key is repeated until it fills the table's input, so "ab" and "abababab" supply the
    // same bytes. Order still counts, as "ba" shows below.
    EXPECT_EQ(QVDecryptFileUtils::makeKeyTable("ab"), QVDecryptFileUtils::makeKeyTable("abababab"));
    EXPECT_EQ(QVDecryptFileUtils::makeKeyTable(key300), QVDecryptFileUtils::makeKeyTable(key300b));
    EXPECT_NE(QVDecryptFileUtils::makeKeyTable("ab"), QVDecryptFileUtils::makeKeyTable("ba"));
    // Bytes above 127 count as signed, and the table still fills.
    EXPECT_NE(QVDecryptFileUtils::makeKeyTable("\xff\xfe"), QVDecryptFileUtils::makeKeyTable("ab"));
}

TEST_F(DecryptTest, AnEmptyKeyIsRefusedAndChangesNothing) {
    // The refusal is reported by the return value and the layer stays off, so a caller must not
    // assume it is on after asking.
    EXPECT_FALSE(QVDecryptFileUtils::getInstance()->setDecryptEnabled(true, ""));
    EXPECT_FALSE(QVDecryptFileUtils::getInstance()->isDecryptEnabled());
}

TEST_F(DecryptTest, AWrongKeyIsToldByThePacksCheckFile) {
    const std::string check = QVDecryptFileUtils::kKeyCheckText;
    // The check file holds a known text scrambled with the pack's key. A candidate key fits if
    // that text can be read back with it.
    writeFile(QVDecryptFileUtils::kKeyCheckFile,
              QVDecryptFileUtils::scrambled(Bytes(check.begin(), check.end()),
                                            QVDecryptFileUtils::makeKeyTable("the right key")));
    struct Case {
        const char* key;
        bool fits;
    };
    const Case cases[] = {{"the right key", true}, {"the wrong key", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(QVDecryptFileUtils::getInstance()->setDecryptEnabled(true, c.key));
        // The check file must be read anew under each key, not taken from what the previous round
        // left cached.
        eng::FileUtils::getInstance()->purgeCachedEntries();
        std::string why;
        EXPECT_EQ(QVDecryptFileUtils::getInstance()->keyFitsPack(&why), c.fits);
        if (!c.fits) {
            EXPECT_NE(why.find("scrambled with another one"), std::string::npos) << why;
        }
    }
}

}  // namespace
