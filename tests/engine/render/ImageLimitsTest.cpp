// Pictures that lie about their size or end early: refused from the header,
// with one line naming the file, and never a whole-machine allocation.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "support/ScratchFolder.h"

using namespace eng;

namespace {

// Builds pictures whose headers claim a false size or whose data stops early, and checks that
// Image refuses them with one log line. The helpers let Image encode a real picture to a scratch
// file, read the bytes back, then overwrite the size fields or drop the tail, so the rest of the
// file stays well formed. The later tests check the other side of the limit, where a picture
// exactly at the cap loads, and that the logged path is the file found through the resource or
// override root.
std::vector<uint8_t> readBack(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    // An int, because fgetc returns EOF outside the byte range; a narrower type could take a 0xFF
    // byte for the end of the file.
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(file);
    return bytes;
}

// A noisy picture, so the JPEG's scan data is far longer than its header.
std::vector<uint8_t> encoded(const char* extension, int width, int height) {
    RefPtr<Image> image(Image::create(width, height));
    // A fixed seed gives the same picture in each run, so the encoded length that the cut case
    // depends on does not vary.
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps modulo 2^32. The colours come from the high bytes, because
            // the low bits of such a generator repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            image->setPixel(x, y, Color4B(uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(x), 255));
        }
    // A folder of its own: tests running side by side must not share the file.
    ScratchFolder scratch;
    const std::string path = scratch / (std::string("limits") + extension);
    EXPECT_TRUE(image->saveToFile(path));
    // The return value is built before the locals are destroyed, so the file is read while the
    // scratch folder still exists.
    return readBack(path);
}

// Writes the highest byte first: 60000 is 0xEA60, so with width 2 it stores 0xEA, then 0x60. The
// caller must see that at + width stays inside the vector.
void putBigEndian(std::vector<uint8_t>* bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) (*bytes)[at + size_t(i)] = uint8_t(value >> (8 * (width - 1 - i)));
}

// The JPEG frame header (SOF0) with another size written into it.
std::vector<uint8_t> jpegClaiming(uint16_t width, uint16_t height) {
    std::vector<uint8_t> bytes = encoded(".jpg", 16, 16);
    // Starts after the two-byte start marker. The bound keeps the last byte written below, at i +
    // 8, inside the data.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // Two marker bytes, two length bytes and one precision byte come first, so height sits
            // at i + 5 and width at i + 7.
            putBigEndian(&bytes, i + 5, height, 2);
            putBigEndian(&bytes, i + 7, width, 2);
            return bytes;
        }
    }
    // Marks the test as failed but does not stop it; the unpatched bytes are still returned.
    ADD_FAILURE() << "no SOF0 marker";
    return bytes;
}

// The PNG IHDR with another size and its checksum made right again.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = encoded(".png", 4, 4);
    // The 8-byte signature, 4-byte length and 4-byte chunk type put the width at offset 16 and the
    // height at 20.
    putBigEndian(&bytes, 16, width, 4);
    putBigEndian(&bytes, 20, height, 4);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12. With a
    // stale one the file could be refused for its checksum instead of its size.
    putBigEndian(&bytes, 29, uint32_t(crc32(0, bytes.data() + 12, 17)), 4);
    return bytes;
}

// Works on its own copy. dropped must not exceed the size, or the unsigned subtraction wraps to a
// huge length.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t dropped) {
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

}  // namespace

TEST(ImageLimits, LyingOrCutOffPicturesFailWithOneLineNamingThem) {
    // The pictures are encoded here, before a LogCapture exists, so only messages from decoding
    // are counted below. 16000 by 16000 is 256 million pixels although both sides are under 16384.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } kCases[] = {
        {"jpeg-60000-square.jpg", jpegClaiming(60000, 60000)},
        {"jpeg-too-many-pixels.jpg", jpegClaiming(16000, 16000)},  // each side within the cap
        {"jpeg-zero-wide.jpg", jpegClaiming(0, 16)},
        {"png-60000-square.png", pngClaiming(60000, 60000)},
        {"png-too-many-pixels.png", pngClaiming(16000, 16000)},
        {"png-wider-than-the-cap.png", pngClaiming(16385, 1)},
        {"jpeg-cut-in-its-scan.jpg", cut(encoded(".jpg", 128, 128), 2000)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        RefPtr<Image> image(Image::create());
        EXPECT_FALSE(image->initWithEncodedData(c.bytes.data(), c.bytes.size(), c.name));
        EXPECT_EQ(image->getWidth(), 0);
        EXPECT_EQ(image->getDataSize(), 0u);
        // ASSERT, because the next line reads the first entry.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.name), std::string::npos) << log.lines()[0];
    }
}

// The neighbour of the 16385-wide case above: one pixel less must be accepted, which pins the cap
// as inclusive.
TEST(ImageLimits, PicturesAtTheSideCapStillLoad) {
    const std::vector<uint8_t> bytes = encoded(".png", 16384, 1);
    RefPtr<Image> image(Image::create());
    ASSERT_TRUE(image->initWithEncodedData(bytes.data(), bytes.size(), "wide.png"));
    EXPECT_EQ(image->getWidth(), 16384);
}

TEST(ImageLimits, BrokenPictureLineNamesTheFolderItWasReadFrom) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    const std::string base = ::testing::TempDir() + "pelmora-image-roots-" + std::to_string(::getpid());
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->createDirectory(base + "/pack/ui");
    files->createDirectory(base + "/override/ui");
    ASSERT_TRUE(files->writeStringToFile(base + "/pack/ui/broken.png", "not a picture"));
    ASSERT_TRUE(files->writeStringToFile(base + "/override/ui/broken.png", "\x89PNG\r\n\x1a\n cut"));
    files->setResourceRoot(base + "/pack");
    for (bool overridden : {false, true}) {
        SCOPED_TRACE(overridden ? "override" : "pack");
        files->setOverrideRoot(overridden ? base + "/override" : "");
        // Both rounds ask for the same relative path, so a remembered lookup could still lead to
        // the pack copy.
        files->purgeCachedEntries();
        testing_support::LogCapture log;
        RefPtr<Image> image(Image::create());
        EXPECT_FALSE(image->initWithFile("ui/broken.png"));
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string folder = base + (overridden ? "/override/ui/broken.png" : "/pack/ui/broken.png");
        EXPECT_NE(log.lines()[0].find(folder), std::string::npos) << log.lines()[0];
    }
    // FileUtils is one shared instance, so the roots set here would carry over into later tests.
    files->resetToDefaults();
    files->removeDirectory(base);
}
