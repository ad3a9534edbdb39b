// Cut-off sound files are told apart from whole ones by their own headers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/audio/SoundFileCheck.h"

namespace {

// Low byte first, as RIFF sizes need it: 1036 becomes 0C 04 00 00.
void putLe32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// Both sizes in the 44-byte header match the zero bytes that follow, so the file is whole until
// cut() shortens it.
std::vector<uint8_t> wav(uint32_t dataBytes) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    putLe32(&b, 36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
    putLe32(&b, 16);
    const uint8_t format[16] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
    b.insert(b.end(), format, format + 16);
    for (char c : std::string("data")) b.push_back(uint8_t(c));
    putLe32(&b, dataBytes);
    b.resize(b.size() + dataBytes, 0);
    return b;
}

// MPEG-1 layer III frames at 128 kbit/s and 44.1 kHz: 417 bytes each (418 padded).
std::vector<uint8_t> mp3(int frames, bool id3) {
    std::vector<uint8_t> b;
    // The tag's size field says 20 and does not count its own 10-byte header, so the first frame
    // starts at byte 30.
    if (id3) b = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20}, b.resize(30, 0);
    for (int i = 0; i < frames; ++i) {
        const bool padded = i % 2 == 1;
        const size_t start = b.size();
        b.push_back(0xFF);
        b.push_back(0xFB);
        // The padding bit in the third byte must agree with the real length, since a reader finds
        // the next frame from it.
        b.push_back(padded ? 0x92 : 0x90);
        b.push_back(0x00);
        b.resize(start + (padded ? 418 : 417), 0);
    }
    return b;
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t dropped) {
    // dropped must not exceed the size, or the unsigned subtraction wraps round to a huge length.
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

std::vector<uint8_t> withTag(std::vector<uint8_t> bytes) {
    const uint8_t tag[] = {'T', 'A', 'G', 'x', 'y'};
    bytes.insert(bytes.end(), tag, tag + 5);
    return bytes;
}

}  // namespace

TEST(SoundFileCheck, CutOffFilesAreToldFromWholeOnes) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool cutShort;
    } kCases[] = {
        {"whole wav", wav(1000), false},
        {"wav cut in its data", cut(wav(1000), 400), true},
        {"wav cut in its header", cut(wav(1000), 1000 + 10), true},
        {"whole mp3", mp3(6, false), false},
        {"whole mp3 with an id3 tag and a trailing tag", withTag(mp3(6, true)), false},
        {"mp3 cut mid-frame", cut(mp3(6, false), 100), true},
        {"tagged mp3 cut mid-frame", cut(mp3(6, true), 1), true},
        {"mp3 cut at a frame boundary", cut(mp3(6, false), 418), false},  // nothing in the file tells
        {"id3 tag longer than the file", cut(std::vector<uint8_t>{'I', 'D', '3', 3, 0, 0, 0, 0, 1, 0, 0}, 0), true},
        {"not a sound", {'h', 'e', 'l', 'l', 'o'}, false},
        {"empty", {}, false},
    };
    // Six frames are 2505 bytes; dropping the last 418 leaves five whole ones, so that cut cannot
    // be seen. The overlong tag promises 128 bytes, as each size byte carries 7 bits, but the file
    // has 11.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The result is a text that is empty when nothing is cut, so it also serves as the failure
        // message.
        EXPECT_EQ(!eng::soundFileCutShort(c.bytes).empty(), c.cutShort) << eng::soundFileCutShort(c.bytes);
    }
}
