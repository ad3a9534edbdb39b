/*
 * Follows particle effects from property list text to live nodes. The small builders at the top
 * write lists and embedded image data, which the config tests read back into a ParticleConfig. The
 * emitter tests feed hand-made configs to a ParticleEmitter in steps of a sixtieth of a second and
 * compare the particles with closed formulas or count ranges, without any drawing. The node tests
 * add stopping, resetting and leaving the parent. The last group loads whole effects from a
 * scratch folder and needs GL, because loading makes textures.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/PlistReader.h"
#include "engine/particles/ParticleConfigLoader.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticleSystem.h"
#include "support/ScratchFolder.h"
#include "engine/render/GLTestContext.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "support/LogCapture.h"

namespace {

// A property list of one dictionary, from "<key>..</key><real>..</real>" pieces.
std::string plist(const std::string& body) {
    // The body goes in unescaped, so values must not hold markup characters.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}
std::string real(const char* key, double value) {
    // std::to_string writes a double in fixed notation with six decimals: 0.25 becomes 0.250000,
    // and 1e300 becomes some three hundred digits with no exponent.
    return std::string("<key>") + key + "</key><real>" + std::to_string(value) + "</real>";
}
// Takes long long so that a count beyond 32 bits can be written out intact.
std::string integer(const char* key, long long value) {
    return std::string("<key>") + key + "</key><integer>" + std::to_string(value) + "</integer>";
}
std::string text(const char* key, const std::string& value) {
    return std::string("<key>") + key + "</key><string>" + value + "</string>";
}

eng::PlistValue parse(const std::string& xml) {
    eng::PlistValue root;
    // EXPECT and not ASSERT, because the latter returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(eng::PlistReader::parseString(xml, &root));
    return root;
}

// Encodes whole groups of three bytes in the loop and leaves the one or two bytes at the end to
// the branches below, which add the padding. Wrapping the text means that the decoder has to skip
// line breaks.
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += alphabet[(n >> k) & 63];
        // A full line is 76 digits plus its break, 77 characters. The test holds at size 76, then
        // at 153, and so on, since groups add four digits at a time.
        if (out.size() % 77 == 76) out += '\n';  // line breaks as editors write them
    }
    // One byte left: its 8 bits fill one digit and part of a second, so two padding signs follow.
    if (i + 1 == bytes.size()) {
        const uint32_t n = bytes[i] << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes left: 16 bits need three digits, the last holding 4 bits of data, and one
        // padding sign.
        const uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    // Zeroed so that zlib uses its default allocators.
    z_stream s{};
    // Adding 16 to the window bits 15 asks zlib for a gzip header and trailer instead of its own
    // wrapper.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so the single Z_FINISH call below can write the whole stream in
    // one go.
    std::vector<uint8_t> out(deflateBound(&s, in.size()) + 32);
    // The cast is for zlib's older non-const field type; deflate does not write to its input.
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

TEST(ParticleConfig, ReadsGravityAndRadiusEmitters) {
    // Gives nearly each field its own value, so that two keys read into each other's place would
    // show.
    const eng::PlistValue gravity = parse(plist(
        integer("maxParticles", 120) + real("duration", 1.5) + real("particleLifespan", 0.8) +
        real("particleLifespanVariance", 0.2) + real("angle", 90) + real("angleVariance", 10) + real("speed", 150) +
        real("speedVariance", 5) + real("gravityx", 3) + real("gravityy", -200) + real("radialAcceleration", 7) +
        real("tangentialAcceleration", -4) + real("startColorRed", 1) + real("startColorGreen", 0.5) +
        real("startColorBlue", 0.25) + real("startColorAlpha", 1) + real("finishColorAlpha", 0) +
        real("startParticleSize", 32) + real("finishParticleSize", 8) + real("rotationStart", 10) +
        real("rotationEnd", 370) + real("sourcePositionVariancex", 20) + real("sourcePositionVariancey", 4) +
        integer("emitterType", 0) + integer("blendFuncSource", 770) + integer("blendFuncDestination", 1) +
        text("textureFileName", "spark.png") + integer("yCoordFlipped", -1)));
    eng::ParticleConfig g;
    std::string error;
    ASSERT_TRUE(eng::readParticleConfig(gravity, &g, &error)) << error;
    EXPECT_EQ(g.mode, eng::ParticleConfig::Mode::Gravity);
    EXPECT_EQ(g.maxParticles, 120);
    EXPECT_FLOAT_EQ(g.duration, 1.5f);
    EXPECT_FLOAT_EQ(g.life, 0.8f);
    EXPECT_FLOAT_EQ(g.lifeVar, 0.2f);
    EXPECT_FLOAT_EQ(g.speed, 150);
    EXPECT_EQ(g.gravity, eng::Vec2(3, -200));
    EXPECT_FLOAT_EQ(g.radialAccel, 7);
    EXPECT_FLOAT_EQ(g.tangentialAccel, -4);
    EXPECT_FLOAT_EQ(g.startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(g.endColor.a, 0.0f);
    // The list sets the finish alpha but no finish red.
    EXPECT_FLOAT_EQ(g.endColor.r, 1.0f);  // absent keys keep white
    EXPECT_FLOAT_EQ(g.startSize, 32);
    EXPECT_FLOAT_EQ(g.endSize, 8);
    EXPECT_FLOAT_EQ(g.endSpin, 370);
    EXPECT_EQ(g.sourcePositionVar, eng::Vec2(20, 4));
    // Blend factors pass through as the numbers in the list.
    EXPECT_EQ(g.blendSource, 770);
    EXPECT_EQ(g.blendDestination, 1);
    EXPECT_EQ(g.textureFileName, "spark.png");
    // The list holds -1, which counts as true; the radius list below leaves the key out and gets
    // false.
    EXPECT_TRUE(g.yCoordFlipped);
    // Derived, not read: 120 particles over a life of 0.8 s is 150 births a second.
    EXPECT_FLOAT_EQ(g.emissionRate(), 150.0f);

    const eng::PlistValue radius = parse(plist(integer("maxParticles", 40) + integer("emitterType", 1) +
                                               real("maxRadius", 100) + real("maxRadiusVariance", 5) +
                                               real("minRadius", 10) + real("rotatePerSecond", 180) +
                                               real("rotatePerSecondVariance", 30)));
    // A fresh config, so the defaults checked below cannot be left over from the gravity list.
    eng::ParticleConfig r;
    ASSERT_TRUE(eng::readParticleConfig(radius, &r, &error)) << error;
    EXPECT_EQ(r.mode, eng::ParticleConfig::Mode::Radius);
    // The list's largest radius is where a particle starts and its smallest is where it ends.
    EXPECT_FLOAT_EQ(r.startRadius, 100);
    EXPECT_FLOAT_EQ(r.startRadiusVar, 5);
    EXPECT_FLOAT_EQ(r.endRadius, 10);
    EXPECT_FLOAT_EQ(r.rotatePerSecond, 180);
    EXPECT_FLOAT_EQ(r.duration, -1.0f);  // absent: for ever
    EXPECT_FLOAT_EQ(r.endSize, -1.0f);   // absent: same as the start size
    EXPECT_FALSE(r.yCoordFlipped);
}

TEST(ParticleConfig, RefusesWhatIsNotAnEmitter) {
    struct Case {
        const char* name;
        std::string xml;
        const char* reason;
    };
    // All three are well-formed lists, so the parse succeeds and the refusal comes from reading
    // the config.
    const Case cases[] = {
        {"array at the root", "<plist><array><integer>1</integer></array></plist>", "dictionary"},
        {"no maxParticles", plist(real("duration", 1)), "maxParticles"},
        {"zero maxParticles", plist(integer("maxParticles", 0)), "maxParticles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::PlistValue root;
        ASSERT_TRUE(eng::PlistReader::parseString(c.xml, &root));
        eng::ParticleConfig config;
        std::string error;
        EXPECT_FALSE(eng::readParticleConfig(root, &config, &error));
        // The message has to say what is wrong, here by naming the root type or the key.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Reals round to the nearest count and large values stop at 10000. The limit must be applied
// before the value is narrowed to an int: converting 1e300 to int is undefined in C++.
TEST(ParticleConfig, ParticleCountsBeyondReasonAreCapped) {
    const struct {
        const char* name;
        std::string value;
        int maxParticles;
    } kCases[] = {
        {"ordinary", integer("maxParticles", 160), 160},
        {"a real rounds", real("maxParticles", 2.6), 3},
        {"past int", integer("maxParticles", 17777777770LL), 10000},
        {"past any count", real("maxParticles", 1e300), 10000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        eng::PlistValue root;
        ASSERT_TRUE(eng::PlistReader::parseString(plist(c.value), &root));
        eng::ParticleConfig config;
        std::string error;
        ASSERT_TRUE(eng::readParticleConfig(root, &config, &error)) << error;
        EXPECT_EQ(config.maxParticles, c.maxParticles);
    }
}

TEST(ParticleConfig, DecodesEmbeddedImageData) {
    // Holds a zero and bytes above 127, so treating the data as a C string or as signed characters
    // would spoil it. It does not begin with the gzip signature, which lets it serve as the
    // uncompressed case too.
    const std::vector<uint8_t> original = {'P', 'N', 'G', 0, 1, 2, 250, 251, 252, 253};
    std::vector<uint8_t> decoded, inflated;
    ASSERT_TRUE(eng::decodeBase64(base64(gzip(original)), &decoded));
    ASSERT_TRUE(eng::inflateIfCompressed(decoded, &inflated));
    EXPECT_EQ(inflated, original);
    // Uncompressed bytes pass through; broken gzip and foreign characters fail.
    ASSERT_TRUE(eng::inflateIfCompressed(original, &inflated));
    EXPECT_EQ(inflated, original);
    std::vector<uint8_t> truncated = gzip(original);
    // Half a stream keeps a valid gzip header but has no end, so the failure has to come from
    // inflating and not from the first bytes.
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(eng::inflateIfCompressed(truncated, &inflated));
    EXPECT_FALSE(eng::decodeBase64("abc$", &decoded));
}

// A config with no variance, so its particles leave straight up and can be checked against exact
// formulas. A hundred particles over 4 s gives 25 births a second.
eng::ParticleConfig fountain() {
    eng::ParticleConfig c;
    c.maxParticles = 100;
    c.life = 4.0f;  // one birth every 0.04 s
    c.angle = 90;
    c.speed = 100;
    c.gravity = eng::Vec2(0, -100);
    c.startSize = 8;
    return c;
}

TEST(ParticleEmitter, GravityModeFollowsTheBallisticPath) {
    eng::ParticleEmitter emitter;
    emitter.setConfig(fountain());
    // One second in all, well short of the 4 s life, so nothing has died and the first particle is
    // still an early one.
    for (int i = 0; i < 60; ++i) emitter.update(1.0f / 60.0f, eng::Vec2::Zero);
    ASSERT_GT(emitter.count(), 0u);
    const eng::Particle& first = emitter.particles()[0];
    // The age comes from the particle's own remaining life, so the check does not depend on the
    // step in which it was born.
    const float age = 4.0f - first.timeToLive;
    EXPECT_NEAR(first.pos.x, 0.0f, 1e-3);
    // Height is speed * t + gravity * t * t / 2, about 50 after one second. Stepwise integration
    // at 60 steps a second drifts from this by up to roughly 0.8, which the tolerance allows for.
    EXPECT_NEAR(first.pos.y, 100 * age - 50 * age * age, 1.5f);
    EXPECT_NEAR(first.dir.y, 100 - 100 * age, 2.0f);
}

TEST(ParticleEmitter, RadiusModeShrinksTheCircleOverTheLife) {
    eng::ParticleConfig c;
    c.mode = eng::ParticleConfig::Mode::Radius;
    c.maxParticles = 50;
    c.life = 1.0f;
    c.startRadius = 100;
    c.endRadius = 0;
    c.rotatePerSecond = 90;
    eng::ParticleEmitter emitter;
    emitter.setConfig(c);
    // Half of the 1 s life, so the first particle should be close to half of its starting radius.
    for (int i = 0; i < 30; ++i) emitter.update(1.0f / 60.0f, eng::Vec2::Zero);
    ASSERT_GT(emitter.count(), 0u);
    const eng::Particle& first = emitter.particles()[0];
    const float age = 1.0f - first.timeToLive;
    // The radius runs in a straight line from 100 to 0. The length is taken, not x and y, because
    // the particle is turning as well.
    EXPECT_NEAR(first.pos.length(), 100.0f * (1.0f - age), 1.0f);
}

TEST(ParticleEmitter, SameSeedSameParticles) {
    eng::ParticleConfig c = fountain();
    c.angleVar = 40;
    c.speedVar = 30;
    c.lifeVar = 1.0f;
    c.sourcePositionVar = eng::Vec2(10, 10);
    // Seeds the process-wide drand48 sequence and then runs one emitter from start to end, so no
    // other emitter draws numbers in between. The particles are returned by value and outlive the
    // emitter.
    auto run = [&c](long seed) {
        srand48(seed);
        eng::ParticleEmitter emitter;
        emitter.setConfig(c);
        for (int i = 0; i < 90; ++i) emitter.update(1.0f / 60.0f, eng::Vec2::Zero);
        return emitter.particles();
    };
    const auto a = run(7), b = run(7), other = run(8);
    // Checked first, because the loop below indexes b with a's size.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        // Compared exactly: the same seed must repeat the same arithmetic, not merely come close.
        EXPECT_EQ(a[i].pos, b[i].pos);
        EXPECT_EQ(a[i].timeToLive, b[i].timeToLive);
    }
    EXPECT_NE(a[0].pos, other[0].pos);
}

TEST(ParticleEmitter, CountsFollowTheEmissionRateAndTheDuration) {
    struct Case {
        const char* name;
        int maxParticles;
        float life, duration, seconds;
        size_t minCount, maxCount;
        bool active;
    };
    // Births per second are maxParticles / life. Half a second at 50 gives 25, less one for
    // rounding in the summed steps. In the capped row, deaths and births meet at ten, so one may
    // be lacking at that moment. After a duration of 0.5 s the last particles die at about 1.5 s,
    // which 1.6 s is past.
    const Case cases[] = {
        {"half a second at 50 a second", 50, 1.0f, -1.0f, 0.5f, 24, 25, true},
        {"capped by maxParticles", 10, 1.0f, -1.0f, 3.0f, 9, 10, true},
        {"stops after its duration", 50, 1.0f, 0.5f, 0.75f, 10, 25, false},
        {"all dead after duration and life", 50, 1.0f, 0.5f, 1.6f, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ParticleConfig config;
        config.maxParticles = c.maxParticles;
        config.life = c.life;
        config.duration = c.duration;
        eng::ParticleEmitter emitter;
        emitter.setConfig(config);
        // Rounded, so that a product just under a whole number does not lose a step.
        const int steps = static_cast<int>(std::lround(c.seconds * 60));
        for (int i = 0; i < steps; ++i) emitter.update(1.0f / 60.0f, eng::Vec2::Zero);
        EXPECT_GE(emitter.count(), c.minCount);
        EXPECT_LE(emitter.count(), c.maxCount);
        EXPECT_EQ(emitter.isActive(), c.active);
    }
}

TEST(ParticleSystemNode, AutoRemoveLeavesTheParentWhenTheLastParticleDies) {
    eng::ParticleConfig c;
    c.maxParticles = 20;
    c.life = 0.2f;
    c.duration = 0.1f;
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "auto-remove" : "kept");
        eng::RefPtr<eng::Node> parent(eng::Node::create());
        // Holds its own reference, because in the first round the parent lets go of the system and
        // it is still questioned afterwards.
        eng::RefPtr<eng::ParticleSystem> system(eng::ParticleSystem::createWithConfig(c, nullptr));
        ASSERT_TRUE(system);
        system->setAutoRemoveOnFinish(autoRemove);
        parent->addChild(system.get());
        // 0.2 s: births stopped at 0.1 s, but those born last live until about 0.3 s, so the
        // system may not leave yet.
        for (int i = 0; i < 12; ++i) system->update(1.0f / 60.0f);
        EXPECT_GT(system->getParticleCount(), 0u);
        EXPECT_EQ(parent->getChildrenCount(), 1u);  // still emitting or still alive
        // Brings the total to 0.7 s, past the end of the last life.
        for (int i = 0; i < 30; ++i) system->update(1.0f / 60.0f);
        EXPECT_FALSE(system->isActive());
        EXPECT_EQ(system->getParticleCount(), 0u);
        EXPECT_EQ(parent->getChildrenCount(), autoRemove ? 0u : 1u);
    }
}

TEST(ParticleSystemNode, StopAndResetSystem) {
    eng::RefPtr<eng::ParticleSystem> system(eng::ParticleSystem::createWithConfig(fountain(), nullptr));
    for (int i = 0; i < 30; ++i) system->update(1.0f / 60.0f);
    const size_t before = system->getParticleCount();
    ASSERT_GT(before, 0u);
    system->stopSystem();
    // The oldest particle is at most 1 s old by the end of this loop.
    for (int i = 0; i < 30; ++i) system->update(1.0f / 60.0f);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), before);  // no births; the living live on (life 4 s)
    // Unlike stopping, a reset drops the living particles at once and starts emission again.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 0u);
}

// Loading from files needs GL for the textures.
class ParticleFiles : public render_test::GLTest {
protected:
    void writePng(const std::string& name, int w, int h) {
        eng::RefPtr<eng::Image> image(render_test::solidImage(w, h, eng::Color4B(255, 200, 0, 255)));
        ASSERT_TRUE(image->saveToFile(folder_ / name));
    }
    // Takes a detour through a file to get the encoded PNG bytes, which is what an embedded image
    // holds.
    std::vector<uint8_t> pngBytes(int w, int h) {
        writePng("embedded-source.png", w, h);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(eng::readFileBytes(folder_ / "embedded-source.png", &bytes));
        return bytes;
    }
    ScratchFolder folder_;
};

TEST_F(ParticleFiles, FindsTheTextureBesideTheFileOrEmbedded) {
    writePng("spark.png", 16, 16);
    // Encoded in the order an effect file uses: PNG, then gzip, then base64.
    const std::string embedded = base64(gzip(pngBytes(8, 4)));
    struct Case {
        const char* name;
        std::string body;
        int textureWidth;
        bool fallback;
        size_t logLines;
    };
    // The widths tell the sources apart: 16 is the file, 8 the embedded picture, 32 the built-in
    // dot. An absent file is silent when embedded data makes up for it. Falling back logs a line,
    // and embedded data that fails to decode logs one more.
    const Case cases[] = {
        {"file beside the list", text("textureFileName", "spark.png"), 16, false, 0},
        {"embedded image", text("textureFileName", "gone.png") + text("textureImageData", embedded), 8, false, 0},
        {"neither: soft dot", text("textureFileName", "gone.png"), 32, true, 1},
        {"broken embedded data: soft dot", text("textureImageData", "@@@"), 32, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.write("fx.plist", plist(integer("maxParticles", 10) + integer("positionType", 2) + c.body));
        // Starts after the list is written, so that just the lines from loading are counted.
        testing_support::LogCapture log;
        eng::ParticleSystem* system = eng::ParticleSystem::create(folder_ / "fx.plist");
        ASSERT_TRUE(system);
        ASSERT_TRUE(system->getTexture());
        EXPECT_EQ(system->getTexture()->getPixelsWide(), c.textureWidth);
        EXPECT_EQ(system->isUsingDefaultTexture(), c.fallback);
        // From the positionType of 2 in the list.
        EXPECT_EQ(system->getPositionType(), eng::ParticleSystem::PositionType::Grouped);
        EXPECT_EQ(log.lines().size(), c.logLines);
        eng::TextureCache::getInstance()->removeAllTextures();  // the next row reuses the names
    }
}

TEST_F(ParticleFiles, MissingOrBrokenFileGivesNullAndOneLine) {
    // Cut off inside a closing tag, so the XML reader refuses it. The empty dictionary below
    // parses and fails later, for want of maxParticles.
    folder_.write("broken.plist", "<plist><dict><key>maxParticles</key><integer>3</in");
    folder_.write("empty.plist", plist(""));
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"missing", folder_ / "nothing.plist"},
        {"broken XML", folder_ / "broken.plist"},
        {"not an emitter", folder_ / "empty.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        EXPECT_EQ(eng::ParticleSystem::create(c.file), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

}  // namespace
