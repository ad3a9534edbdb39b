/*
 * Compiles a text file of emitter settings into a plist in the pack. compileParticle starts from
 * the defaults in knownKeys, lets the file's lines override them, checks the result, and writes
 * each setting in sorted key order. The texture must already be listed in the pack, so pictures
 * have to be made before particles.
 */
#include "ParticleRecipe.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "SourceText.h"

namespace assetgen {
namespace {

enum class Type { Real, Integer };

// Every key the emitter format knows, with its default; written in this
// (alphabetical) order so the same settings always give the same bytes.
const std::map<std::string, std::pair<Type, double>>& knownKeys() {
    static const std::map<std::string, std::pair<Type, double>> keys = {
        {"angle", {Type::Real, 90}},
        {"angleVariance", {Type::Real, 0}},
        {"blendFuncDestination", {Type::Integer, 771}},  // GL_ONE_MINUS_SRC_ALPHA
        {"blendFuncSource", {Type::Integer, 770}},       // GL_SRC_ALPHA
        {"duration", {Type::Real, -1}},
        {"emitterType", {Type::Integer, 0}},
        {"finishColorAlpha", {Type::Real, 0}},
        {"finishColorBlue", {Type::Real, 1}},
        {"finishColorGreen", {Type::Real, 1}},
        {"finishColorRed", {Type::Real, 1}},
        {"finishColorVarianceAlpha", {Type::Real, 0}},
        {"finishColorVarianceBlue", {Type::Real, 0}},
        {"finishColorVarianceGreen", {Type::Real, 0}},
        {"finishColorVarianceRed", {Type::Real, 0}},
        {"finishParticleSize", {Type::Real, 10}},
        {"finishParticleSizeVariance", {Type::Real, 0}},
        {"gravityx", {Type::Real, 0}},
        {"gravityy", {Type::Real, 0}},
        {"maxParticles", {Type::Integer, 50}},
        {"maxRadius", {Type::Real, 0}},
        {"maxRadiusVariance", {Type::Real, 0}},
        {"minRadius", {Type::Real, 0}},
        {"minRadiusVariance", {Type::Real, 0}},
        {"particleLifespan", {Type::Real, 1}},
        {"particleLifespanVariance", {Type::Real, 0}},
        {"radialAccelVariance", {Type::Real, 0}},
        {"radialAcceleration", {Type::Real, 0}},
        {"rotatePerSecond", {Type::Real, 0}},
        {"rotatePerSecondVariance", {Type::Real, 0}},
        {"rotationEnd", {Type::Real, 0}},
        {"rotationEndVariance", {Type::Real, 0}},
        {"rotationStart", {Type::Real, 0}},
        {"rotationStartVariance", {Type::Real, 0}},
        {"sourcePositionVariancex", {Type::Real, 0}},
        {"sourcePositionVariancey", {Type::Real, 0}},
        {"sourcePositionx", {Type::Real, 0}},
        {"sourcePositiony", {Type::Real, 0}},
        {"speed", {Type::Real, 100}},
        {"speedVariance", {Type::Real, 0}},
        {"startColorAlpha", {Type::Real, 1}},
        {"startColorBlue", {Type::Real, 1}},
        {"startColorGreen", {Type::Real, 1}},
        {"startColorRed", {Type::Real, 1}},
        {"startColorVarianceAlpha", {Type::Real, 0}},
        {"startColorVarianceBlue", {Type::Real, 0}},
        {"startColorVarianceGreen", {Type::Real, 0}},
        {"startColorVarianceRed", {Type::Real, 0}},
        {"startParticleSize", {Type::Real, 20}},
        {"startParticleSizeVariance", {Type::Real, 0}},
        {"tangentialAccelVariance", {Type::Real, 0}},
        {"tangentialAcceleration", {Type::Real, 0}},
    };
    return keys;
}

std::string formatReal(double v) {
    char text[64];
    // There are always four decimals, so the trimming loop stops at the point at the latest:
    // "1.2500" becomes "1.25" and "100.0000" becomes "100". A tiny negative such as -0.00001
    // prints as "-0.0000" and ends as "0".
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

std::string compileParticle(const std::string& path, const Palette& palette, Pack* pack, std::string* texture) {
    std::map<std::string, double> values;
    // Every known key gets a value here, so the output is complete even for a file that sets none
    // of them.
    for (const auto& [key, typed] : knownKeys()) values[key] = typed.second;
    std::string name, configName;
    for (const SourceLine& line : readSourceLines(path)) {
        // Relies on each source line having at least one word. When a key is repeated, the later
        // line wins.
        const std::string& key = line.words[0];
        Fields f(line, 1);
        if (key == "particle") {
            name = f.word(0);
        } else if (key == "texture") {
            *texture = f.word(0);
        } else if (key == "startColor" || key == "finishColor") {
            // A palette colour sets the four channels at once.
            Rgba c = palette.colour(line, f.word(0));
            // These are the same entries the single-channel keys set, so order matters:
            // startColorAlpha after startColor changes just the alpha, while before it the value
            // is overwritten.
            values[key + "Red"] = c.r;
            values[key + "Green"] = c.g;
            values[key + "Blue"] = c.b;
            values[key + "Alpha"] = c.a;
        } else if (knownKeys().count(key)) {
            values[key] = f.number(0);
            // For Integer keys 50 passes and 50.5 fails, so the cast to long further down loses no
            // fraction.
            if (knownKeys().at(key).first == Type::Integer && values[key] != std::floor(values[key])) {
                line.fail("'" + key + "' is a whole number");
            }
        } else {
            line.fail("'" + key + "' is not an emitter setting");
        }
        f.finish();
    }
    if (name.empty()) throw SourceError(path + ":1: a particle file starts with 'particle <pack path>'");
    // texture is the caller's string and isn't cleared here, so it must come in empty for a
    // missing line to be noticed.
    if (texture->empty()) throw SourceError(path + ": 'texture <picture>' is missing");
    // Keeps the closing slash: "fx/star.plist" gives "fx/". Without a slash, npos + 1 wraps to 0
    // and the folder is empty, which the prefix test below accepts for any texture.
    std::string folder = name.substr(0, name.rfind('/') + 1);
    if (texture->compare(0, folder.size(), folder) != 0) {
        throw SourceError(path + ": the texture must lie in the plist's folder " + folder);
    }
    if (!pack->isListed(*texture)) throw SourceError(path + ": the texture " + *texture + " has no image recipe");
    // Takes off the folder and the six characters of ".plist": "fx/star.plist" leaves "star". The
    // name must have that ending for this to come out right.
    configName = name.substr(folder.size(), name.size() - folder.size() - 6);
    if (values["maxParticles"] < 1) throw SourceError(path + ": maxParticles must be at least 1");

    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // A second map, so that the two text entries are sorted in among the numbers: configName lands
    // before duration, and textureFileName comes last.
    std::map<std::string, std::string> entries;
    for (const auto& [key, typed] : knownKeys()) {
        if (typed.first == Type::Integer) {
            entries[key] = "<integer>" + std::to_string(static_cast<long>(values[key])) + "</integer>";
        } else {
            entries[key] = "<real>" + formatReal(values[key]) + "</real>";
        }
    }
    entries["configName"] = "<string>" + configName + "</string>";
    // The plist names its texture relative to its own folder, so "fx/star.png" is stored as
    // "star.png". The prefix check above makes this cut valid.
    entries["textureFileName"] = "<string>" + texture->substr(folder.size()) + "</string>";
    for (const auto& [key, value] : entries) xml += "\t<key>" + key + "</key>\n\t" + value + "\n";
    xml += "</dict>\n</plist>\n";
    // The manifest entry has "plist" as its kind and "particle" as its rule. The name returned
    // afterwards is relative to the pack, not a full path.
    if (!pack->write(name, xml, "plist particle")) throw SourceError(path + ": could not write " + name);
    return name;
}

}  // namespace assetgen
