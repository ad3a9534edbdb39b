/*
 * Turns a parsed property list into a particle configuration, and holds the base64 and inflate
 * helpers that the tile map reader uses as well. The reader needs a dictionary with a positive
 * particle count; other missing keys get defaults. The two helpers are separate steps: text is
 * decoded to bytes first, and the bytes are then unpacked if they carry a gzip or zlib header.
 */
#include "engine/particles/ParticleConfigLoader.h"

#include <zlib.h>

#include <cmath>

#include "engine/math/ClampToInt.h"

namespace eng {

namespace {

// Each component falls back on its own, so a file may give only some of the four keys.
Color4F readColor(const PlistValue& root, const std::string& prefix, Color4F fallback) {
    return {root.getFloat(prefix + "Red", fallback.r), root.getFloat(prefix + "Green", fallback.g),
            root.getFloat(prefix + "Blue", fallback.b), root.getFloat(prefix + "Alpha", fallback.a)};
}

}  // namespace

// Fills a local config and copies it out at the very end, so *out stays untouched on failure. The
// error pointer may be null.
bool readParticleConfig(const PlistValue& root, ParticleConfig* out, std::string* error) {
    if (!root.isDict()) {
        if (error) *error = "the root is not a dictionary";
        return false;
    }
    ParticleConfig c;
    // The emitter reserves room for every particle up front: a file asking for
    // billions would take all memory. Our effects use a few hundred.
    constexpr int kMaxParticles = 10000;
    // Rounded and clamped while still a real number: 250.6 becomes 251 and a billion becomes
    // 10000. A missing key gives 0, which is refused below.
    c.maxParticles = clampToInt(std::round(root.getReal("maxParticles", 0.0)), 0, kMaxParticles);
    if (c.maxParticles <= 0) {
        if (error) *error = "no positive maxParticles";
        return false;
    }
    c.duration = root.getFloat("duration", -1.0f);
    c.life = root.getFloat("particleLifespan", 1.0f);
    c.lifeVar = root.getFloat("particleLifespanVariance", 0.0f);
    c.angle = root.getFloat("angle", 0.0f);
    c.angleVar = root.getFloat("angleVariance", 0.0f);
    c.sourcePositionVar = Vec2(root.getFloat("sourcePositionVariancex", 0.0f),
                               root.getFloat("sourcePositionVariancey", 0.0f));
    c.startColor = readColor(root, "startColor", {1, 1, 1, 1});
    c.startColorVar = readColor(root, "startColorVariance", {0, 0, 0, 0});
    c.endColor = readColor(root, "finishColor", {1, 1, 1, 1});
    c.endColorVar = readColor(root, "finishColorVariance", {0, 0, 0, 0});
    c.startSize = root.getFloat("startParticleSize", 0.0f);
    c.startSizeVar = root.getFloat("startParticleSizeVariance", 0.0f);
    c.endSize = root.getFloat("finishParticleSize", -1.0f);
    c.endSizeVar = root.getFloat("finishParticleSizeVariance", 0.0f);
    c.startSpin = root.getFloat("rotationStart", 0.0f);
    c.startSpinVar = root.getFloat("rotationStartVariance", 0.0f);
    c.endSpin = root.getFloat("rotationEnd", 0.0f);
    c.endSpinVar = root.getFloat("rotationEndVariance", 0.0f);
    // Values other than 1 mean gravity mode. The keys of both modes are read below whichever one
    // is chosen.
    c.mode = root.getInt("emitterType", 0) == 1 ? ParticleConfig::Mode::Radius : ParticleConfig::Mode::Gravity;

    c.gravity = Vec2(root.getFloat("gravityx", 0.0f), root.getFloat("gravityy", 0.0f));
    c.speed = root.getFloat("speed", 0.0f);
    c.speedVar = root.getFloat("speedVariance", 0.0f);
    c.radialAccel = root.getFloat("radialAcceleration", 0.0f);
    c.radialAccelVar = root.getFloat("radialAccelVariance", 0.0f);
    c.tangentialAccel = root.getFloat("tangentialAcceleration", 0.0f);
    c.tangentialAccelVar = root.getFloat("tangentialAccelVariance", 0.0f);

    // The start takes the file's maximum radius and the end its minimum, so by these names
    // particles move inwards.
    c.startRadius = root.getFloat("maxRadius", 0.0f);
    c.startRadiusVar = root.getFloat("maxRadiusVariance", 0.0f);
    c.endRadius = root.getFloat("minRadius", 0.0f);
    c.endRadiusVar = root.getFloat("minRadiusVariance", 0.0f);
    c.rotatePerSecond = root.getFloat("rotatePerSecond", 0.0f);
    c.rotatePerSecondVar = root.getFloat("rotatePerSecondVariance", 0.0f);

    c.blendSource = root.getInt("blendFuncSource", 1);
    c.blendDestination = root.getInt("blendFuncDestination", 771);
    // Only an explicit -1 sets the flag; a missing key leaves it off.
    c.yCoordFlipped = root.getInt("yCoordFlipped", 1) == -1;
    c.textureFileName = root.getString("textureFileName", "");
    c.textureImageData = root.getString("textureImageData", "");
    *out = c;
    return true;
}

int readParticlePositionType(const PlistValue& root) {
    const int type = root.getInt("positionType", 0);
    // Types outside 0 to 2 are treated as 0, so a value of 7 reads as 0.
    return type >= 0 && type <= 2 ? type : 0;
}

// Collects six bits per character and emits a byte whenever eight are ready. "TQ==" gives 19 and
// 16, twelve bits in all: the upper eight make 77, and the four left over are dropped. On an
// invalid character it returns false, with the bytes decoded so far still in out.
bool decodeBase64(const std::string& text, std::vector<uint8_t>* out) {
    out->clear();
    out->reserve(text.size() * 3 / 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (char ch : text) {
        int value;
        // The first '=' ends the loop and the rest of the text is ignored; white space is skipped,
        // since files wrap long data over lines.
        if (ch >= 'A' && ch <= 'Z') value = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') value = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') value = ch - '0' + 52;
        else if (ch == '+') value = 62;
        else if (ch == '/') value = 63;
        else if (ch == '=') break;
        else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') continue;
        else return false;
        // At most six bits are pending here, so the older ones shifted out at the top have already
        // been emitted.
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return true;
}

// Data without a known header is copied unchanged and counts as success, so callers that need a
// certain size must check it themselves.
bool inflateIfCompressed(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
    const bool gzip = in.size() >= 2 && in[0] == 0x1F && in[1] == 0x8B;
    // A zlib header has 8 in its low four bits, and its first two bytes as a big-endian number
    // divide by 31: 78 9C is 30876 = 31 * 996.
    const bool zlib = in.size() >= 2 && (in[0] & 0x0F) == 8 && ((in[0] << 8) | in[1]) % 31 == 0;
    if (!gzip && !zlib) {
        *out = in;
        return true;
    }
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;  // 32: detect gzip or zlib
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    out->clear();
    uint8_t chunk[16384];
    int status = Z_OK;
    // Unpacks in chunks because the final size is not known beforehand. Truncated input ends the
    // loop too: once inflate can make no progress it returns Z_BUF_ERROR.
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        // Only the part of the chunk that inflate filled is appended; the last one is usually
        // shorter.
        out->insert(out->end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
    }
    // Reached from both ways out of the loop, so the stream's memory is released on errors as
    // well.
    inflateEnd(&stream);
    // Only a stream read to its end counts; after a failure out may hold a partial result.
    return status == Z_STREAM_END;
}

}  // namespace eng
