#include "engine/audio/SoundFileCheck.h"

#include <cstring>

namespace eng {
namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::string needs(const char* what, uint64_t wanted, uint64_t left) {
    return std::string(what) + " needs " + std::to_string(wanted) + " bytes, " + std::to_string(left) +
           " are left";
}

// RIFF chunks: each says its size; the last one must fit in the file.
std::string wavCutShort(const std::vector<uint8_t>& bytes) {
    const size_t n = bytes.size();
    if (uint64_t(le32(&bytes[4])) + 8 > n) return needs("the RIFF header", uint64_t(le32(&bytes[4])) + 8, n);
    size_t at = 12;
    while (at + 8 <= n) {
        const uint64_t size = le32(&bytes[at + 4]);
        char id[5] = {0};
        std::memcpy(id, &bytes[at], 4);
        if (at + 8 + size > n) return needs((std::string("the \"") + id + "\" chunk").c_str(), size, n - at - 8);
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return "";
}

// Length in bytes of the MPEG audio layer III frame whose header starts at p, or 0.
size_t mp3FrameLength(const uint8_t* p) {
    static const int kRatesV1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRatesV2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kSampleRates[3] = {44100, 48000, 32000};
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;    // 1: layer III
    const int rateIndex = p[2] >> 4;
    const int sampleIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3) return 0;
    const int bitRate = (version == 3 ? kRatesV1 : kRatesV2)[rateIndex] * 1000;
    const int sampleRate = kSampleRates[sampleIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int padding = (p[2] >> 1) & 1;
    return size_t((version == 3 ? 144 : 72) * bitRate / sampleRate + padding);
}

// Frames one after another from the first header; the last must be whole.
// Anything that is not a frame ends the walk (a tag at the end, or a stream
// this reading does not follow), and passes.
std::string mp3CutShort(const std::vector<uint8_t>& bytes) {
    const size_t n = bytes.size();
    size_t at = 0;
    if (n >= 10 && std::memcmp(bytes.data(), "ID3", 3) == 0) {
        at = 10 + (size_t(bytes[6] & 0x7F) << 21 | size_t(bytes[7] & 0x7F) << 14 | size_t(bytes[8] & 0x7F) << 7 |
                   size_t(bytes[9] & 0x7F));
        if (bytes[5] & 0x10) at += 10;  // a footer follows the tag
        if (at > n) return needs("the ID3 tag", at, n);
    }
    while (at + 4 <= n) {
        const size_t length = mp3FrameLength(&bytes[at]);
        if (length == 0) return "";
        if (at + length > n) return needs("the last MP3 frame", length, n - at);
        at += length;
    }
    return "";
}

}  // namespace

std::string soundFileCutShort(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(&bytes[8], "WAVE", 4) == 0)
        return wavCutShort(bytes);
    const bool tagged = bytes.size() >= 3 && std::memcmp(bytes.data(), "ID3", 3) == 0;
    if (tagged || (bytes.size() >= 4 && mp3FrameLength(bytes.data()) > 0)) return mp3CutShort(bytes);
    return "";
}

}  // namespace eng
