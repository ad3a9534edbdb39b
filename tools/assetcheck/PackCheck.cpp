/*
 * Checks a resource pack against its manifest, whose lines give a file name, a kind and optional
 * rules. checkPack finds each file through Lookup and hands it to a Checker, which reads it and
 * picks the check for its kind. Findings of all files gather in one shared CheckReport, and a bad
 * file does not stop the ones after it. Files of the override folder that the manifest does not
 * list end up as notes, not problems.
 */
#include "PackCheck.h"

#include <png.h>
#include <pugixml.hpp>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/data/JsonNesting.h"
#include "engine/text/BitmapFontData.h"

namespace assetcheck {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes and their offsets as they are on disk. An empty file counts as read
// and gives an empty string, which is then left to the check of its kind.
bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *out = buffer.str();
    return true;
}

// The error_code form does not throw; a missing path or a folder simply gives false.
bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Empty pieces are dropped, so several spaces in a row act as one separator. Other blanks stay:
// "0, 12" split at the comma gives "0" and " 12".
std::vector<std::string> splitWords(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string word;
    std::istringstream in(text);
    while (std::getline(in, word, separator)) {
        if (!word.empty()) out.push_back(word);
    }
    return out;
}

// The file the game would load: the override's copy first.
struct Lookup {
    // Both folders are held without a closing slash. The choice is made file by file, so an
    // override folder may hold just a few replacements; an empty result means that neither folder
    // has the file.
    std::string pack, override_;
    std::string find(const std::string& name) const {
        if (!override_.empty() && isFile(override_ + "/" + name)) return override_ + "/" + name;
        if (isFile(pack + "/" + name)) return pack + "/" + name;
        return "";
    }
};

// Below this alpha (of 255) a pixel hardly tints what lies under it: its
// colour does not show, so black there is no fault.
constexpr int kVisibleAlpha = 16;

// The reader's reason with the line and column an editor shows (both from 1).
std::string jsonErrorText(const std::string& bytes, const rapidjson::Document& doc) {
    const size_t offset = std::min(doc.GetErrorOffset(), bytes.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at line " + std::to_string(line) +
           ", column " + std::to_string(column);
}

// Checks one file. `name_` is its manifest name, used in the problems and to find files beside it;
// `path_` is the copy that Lookup chose, which may lie in the override folder.
class Checker {
public:
    Checker(const std::string& name, const std::string& path, const Lookup& lookup, CheckReport* report)
        : name_(name), path_(path), lookup_(lookup), report_(report) {}

    // Only records the problem; a caller that cannot usefully go on must return by itself.
    void fail(const std::string& rule, const std::string& detail) { report_->problems.push_back({name_, rule, detail}); }

    void check(const std::string& kind, const std::map<std::string, std::string>& rules) {
        std::string bytes;
        // Done for every kind, so a file that cannot be opened gives one "readable" problem and no
        // confusing complaint about its format.
        if (!readFile(path_, &bytes)) {
            fail("readable", "cannot read " + path_);
            return;
        }
        // The png and plist checks take no bytes, as their libraries open `path_` themselves. The
        // kind "file" has no check beyond being readable.
        if (kind == "png") checkPng(rules);
        else if (kind == "mp3") checkMp3(bytes);
        else if (kind == "wav") checkWav(bytes);
        else if (kind == "json") checkJson(bytes, rules);
        else if (kind == "atlas") checkAtlas(bytes);
        else if (kind == "plist") checkPlist(rules);
        else if (kind == "ttf") checkFont(bytes);
        else if (kind == "fnt") checkBitmapFont(bytes, rules);
        else if (kind != "file") fail("kind", "the manifest names an unknown kind '" + kind + "'");
    }

private:
    // Reads a PNG as 8-bit RGBA; false (and a problem) when it is not one.
    static bool decodePng(const std::string& path, int* w, int* h, bool* hasAlpha, std::vector<uint8_t>* rgba,
                          std::string* error) {
        png_image image;
        // libpng's simplified reader expects a zeroed struct with the version filled in before the
        // first call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            *error = image.message;
            return false;
        }
        *hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        // This replaces the file's own format, so the alpha flag has to be taken before it. Every
        // picture then decodes to 4 bytes a pixel, with alpha 255 where the file has none, and the
        // buffer size on the next line follows from it.
        image.format = PNG_FORMAT_RGBA;
        rgba->resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
            *error = image.message;
            png_image_free(&image);
            return false;
        }
        *w = static_cast<int>(image.width);
        *h = static_cast<int>(image.height);
        return true;
    }

    // The rules are independent of each other, so one picture can collect several problems in one
    // run.
    void checkPng(const std::map<std::string, std::string>& rules) {
        int w = 0, h = 0;
        bool hasAlpha = false;
        std::vector<uint8_t> rgba;
        std::string error;
        if (!decodePng(path_, &w, &h, &hasAlpha, &rgba, &error)) {
            fail("png", "not a readable PNG (" + error + ")");
            return;
        }
        auto size = rules.find("size");
        if (size != rules.end()) {
            std::string found = std::to_string(w) + "x" + std::to_string(h);
            // Compared as text, so the rule must be written exactly as width, a small x and
            // height, such as 64x32.
            if (found != size->second) fail("size", "is " + found + ", must be " + size->second);
        }
        if (rules.count("alpha") && !hasAlpha) fail("alpha", "has no alpha channel; save it as RGBA");
        if (rules.count("no-black")) {
            for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
                // All three colour bytes must be 0: black at alpha 16 is reported, at alpha 15 it
                // passes.
                if (rgba[i + 3] >= kVisibleAlpha && rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0) {
                    // Turns the byte offset into a position: in a picture 100 wide, i = 1040 is
                    // pixel 260, at (60, 2). Only the first such pixel is reported, so a black
                    // area gives one problem.
                    size_t pixel = i / 4;
                    fail("no-black", "pixel (" + std::to_string(pixel % w) + ", " + std::to_string(pixel / w) +
                                         ") is pure black at alpha " + std::to_string(rgba[i + 3]) +
                                         " of 255; use a dark colour such as #3d2c5e instead");
                    break;
                }
            }
        }
        if (rules.count("opaque")) {
            // Starts at the first alpha byte and visits 3, 7, 11 and so on. A file without an
            // alpha channel passes, since it was decoded with 255 there.
            for (size_t i = 3; i < rgba.size(); i += 4) {
                if (rgba[i] != 255) {
                    fail("opaque", "has see-through pixels; this picture must be fully opaque");
                    break;
                }
            }
        }
    }

    // An MP3 starts with an optional ID3v2 tag and then MPEG audio frames;
    // two frames in a row, each where the previous one's length says, is
    // what a decoder needs to start.
    void checkMp3(const std::string& b) {
        size_t at = 0;
        if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0) {
            // The tag length is stored with 7 bits in each byte: the bytes 0, 0, 2, 1 mean 2 * 128
            // + 1 = 257. It leaves out the 10-byte header, so the audio is looked for at 267.
            size_t tag = ((b[6] & 0x7f) << 21) | ((b[7] & 0x7f) << 14) | ((b[8] & 0x7f) << 7) | (b[9] & 0x7f);
            at = 10 + tag;
        }
        for (int frame = 0; frame < 2; ++frame) {
            size_t length = mp3FrameLength(b, at);
            if (length == 0) {
                fail("mp3", frame == 0 ? "does not start with an MPEG audio frame" : "its second frame is broken");
                return;
            }
            // The header alone can look right in a truncated file, so the whole frame must lie
            // within the bytes.
            if (at + length > b.size()) {
                fail("mp3", "is cut short inside a frame");
                return;
            }
            at += length;
            if (at == b.size()) return;  // a one-frame sound is still a sound
        }
    }

    // Works out the length of a frame, header included, from its 4 header bytes; 0 means that no
    // usable frame starts at `at`.
    static size_t mp3FrameLength(const std::string& b, size_t at) {
        if (at + 4 > b.size()) return 0;
        auto u = [&](size_t i) { return static_cast<uint8_t>(b[at + i]); };
        // A frame starts with 11 set bits: the whole first byte and the top three bits of the
        // second.
        if (u(0) != 0xff || (u(1) & 0xe0) != 0xe0) return 0;
        int version = (u(1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        int layer = (u(1) >> 1) & 3;    // 1: layer III
        int bitrateIndex = u(2) >> 4;
        int rateIndex = (u(2) >> 2) & 3;
        int padding = (u(2) >> 1) & 1;
        // Refuses the reserved version and sample rate, layers other than III, and the bit rate
        // indexes 0 (free format, which gives no length) and 15 (invalid). This also keeps the
        // table look-ups below in range.
        if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
        static const int kBitratesV1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
        static const int kBitratesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
        static const int kRates[] = {44100, 48000, 32000};
        int bitrate = (version == 3 ? kBitratesV1 : kBitratesV2)[bitrateIndex] * 1000;
        // MPEG-2 halves the MPEG-1 sample rates and MPEG-2.5 quarters them.
        int rate = kRates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
        // Samples in a frame divided by 8 bits: 1152 / 8 for MPEG-1, 576 / 8 for the others. The
        // header bytes ff fb 90 00 mean 128000 bit/s at 44100 Hz: 144 * 128000 / 44100 = 417 whole
        // bytes, with no padding byte to add.
        int samples = version == 3 ? 144 : 72;
        return static_cast<size_t>(samples * bitrate / rate + padding);
    }

    void checkWav(const std::string& b) {
        if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
            fail("wav", "not a RIFF/WAVE file");
            return;
        }
        // WAV numbers are little-endian. Each byte goes through uint8_t first, because a plain
        // char may be negative and would spoil the combined value.
        auto u16 = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(b[i]) | (static_cast<uint8_t>(b[i + 1]) << 8)); };
        auto u32 = [&](size_t i) { return u16(i) | (u16(i + 2) << 16); };
        bool format = false, data = false;
        // Chunks follow the 12-byte file header, each with a 4-letter name and a 4-byte length.
        // They are walked in turn because other chunks may stand before the format or the data.
        for (size_t at = 12; at + 8 <= b.size();) {
            std::string id = b.substr(at, 4);
            size_t length = u32(at + 4);
            if (id == "fmt " && at + 8 + 16 <= b.size()) {
                // Offsets count from the chunk's name, so its content starts at 8 and the bits per
                // sample, 14 bytes in, are at 22.
                unsigned codec = u16(at + 8), channels = u16(at + 10), bits = u16(at + 22);
                if ((codec != 1 && codec != 3 && codec != 0xfffe) || channels < 1 || channels > 2 ||
                    (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
                    fail("wav", "must be PCM, mono or stereo, 8 to 32 bits");
                    return;
                }
                format = true;
            }
            if (id == "data") data = length > 0;
            // Chunks are padded to an even length and the padding is not counted in it: a length
            // of 5 moves on by 8 + 5 + 1 = 14.
            at += 8 + length + (length & 1);
        }
        if (!format || !data) fail("wav", format ? "has no sound data" : "has no format chunk");
    }

    void checkJson(const std::string& bytes, const std::map<std::string, std::string>& rules) {
        // Comes before the parse because the parser recurses into nested values, so very deep
        // input could use up the stack.
        if (eng::jsonNestingDepth(bytes.data(), bytes.size()) > eng::kMaxJsonDepth) {
            fail("json", "nested deeper than " + std::to_string(eng::kMaxJsonDepth) + " levels");
            return;
        }
        rapidjson::Document doc;
        doc.Parse(bytes.c_str(), bytes.size());
        if (doc.HasParseError()) {
            fail("json", "not valid JSON: " + jsonErrorText(bytes, doc));
            return;
        }
        // Plain JSON is done once it parses; the names below matter just for files with the
        // skeleton rule.
        if (!rules.count("skeleton")) return;
        // Members are tested with HasMember before they are read, as rapidjson's operator[]
        // asserts on a missing one.
        if (!doc.IsObject() || !doc.HasMember("bones") || !doc["bones"].IsArray()) {
            fail("skeleton", "has no \"bones\" list");
            return;
        }
        std::set<std::string> bones, slots, animations, skins;
        for (const auto& bone : doc["bones"].GetArray()) {
            if (bone.IsObject() && bone.HasMember("name") && bone["name"].IsString()) bones.insert(bone["name"].GetString());
        }
        if (doc.HasMember("slots") && doc["slots"].IsArray()) {
            for (const auto& slot : doc["slots"].GetArray()) {
                if (slot.IsObject() && slot.HasMember("name") && slot["name"].IsString()) slots.insert(slot["name"].GetString());
            }
        }
        // Animations are named by the keys of an object, unlike bones and slots, which are list
        // entries with a "name".
        if (doc.HasMember("animations") && doc["animations"].IsObject()) {
            for (const auto& m : doc["animations"].GetObject()) animations.insert(m.name.GetString());
        }
        if (doc.HasMember("skins") && doc["skins"].IsObject()) {
            for (const auto& m : doc["skins"].GetObject()) skins.insert(m.name.GetString());
        } else if (doc.HasMember("skins") && doc["skins"].IsArray()) {  // newer exports list skins
            for (const auto& skin : doc["skins"].GetArray()) {
                if (skin.IsObject() && skin.HasMember("name") && skin["name"].IsString()) skins.insert(skin["name"].GetString());
            }
        }
        // The rule names double as keys here: animations=idle,run against a skeleton that has just
        // idle gives one problem, for run. A group without a rule is skipped.
        const std::map<std::string, const std::set<std::string>*> found = {
            {"bones", &bones}, {"slots", &slots}, {"animations", &animations}, {"skins", &skins}};
        for (const auto& [what, names] : found) {
            auto wanted = rules.find(what);
            if (wanted == rules.end()) continue;
            for (const std::string& name : splitWords(wanted->second, ',')) {
                if (!names->count(name)) fail(what, "the game needs '" + name + "', the skeleton has none");
            }
        }
    }

    // A libgdx-style atlas: pages (a name line, then "key: value" lines) and
    // their regions; every page must exist and every region lie on its page.
    void checkAtlas(const std::string& text) {
        // Page names are relative to the atlas: "ui/a.atlas" gives "ui/". Without a slash rfind
        // returns npos, npos + 1 wraps to 0 and the folder is empty.
        std::string folder = name_.substr(0, name_.rfind('/') + 1);
        std::istringstream in(text);
        std::string line, region;
        int pageW = 0, pageH = 0, pages = 0, x = 0, y = 0;
        bool inPage = false;
        auto checkRegionFits = [&](int w, int h) {
            // Uses the position kept from the region's "xy" line: on a page 256 wide, x = 200 with
            // width 60 reaches 260 and fails. A page width of 0 means the page could not be read,
            // which was already reported, so its regions are passed over.
            if (pageW > 0 && (x < 0 || y < 0 || x + w > pageW || y + h > pageH)) {
                fail("atlas", "region '" + region + "' lies outside its page");
            }
        };
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A blank line closes the page, and the next name line is taken as a new page instead
            // of a region.
            if (line.find_first_not_of(" \t") == std::string::npos) {
                inPage = false;
                continue;
            }
            bool indented = line[0] == ' ' || line[0] == '\t';
            size_t colon = line.find(':');
            // A line that is not indented and has no colon is a name; `inPage` decides whether it
            // names a page or a region.
            if (!indented && colon == std::string::npos) {
                if (!inPage) {
                    // A page name.
                    ++pages;
                    inPage = true;
                    // Cleared before the look-up, so a missing or unreadable page is not measured
                    // against the size of the page before it.
                    pageW = pageH = 0;
                    std::string page = lookup_.find(folder + line);
                    if (page.empty()) {
                        fail("atlas", "its page " + folder + line + " is missing");
                        continue;
                    }
                    int w = 0, h = 0;
                    bool alpha = false;
                    std::vector<uint8_t> rgba;
                    std::string error;
                    if (!decodePng(page, &w, &h, &alpha, &rgba, &error)) {
                        fail("atlas", "its page " + folder + line + " is not a readable PNG");
                        continue;
                    }
                    pageW = w;
                    pageH = h;
                } else {
                    region = line;
                }
                continue;
            }
            std::string key = line.substr(line.find_first_not_of(" \t"));
            key = key.substr(0, key.find(':'));
            std::vector<std::string> values = splitWords(line.substr(colon + 1), ',');
            // A value that is absent counts as 0 instead of reading past the list; atoi skips the
            // blank after a comma.
            auto number = [&](size_t i) { return i < values.size() ? std::atoi(values[i].c_str()) : 0; };
            if (!indented && key == "size" && region.empty() && pageW > 0) {
                if (number(0) != pageW || number(1) != pageH) {
                    fail("atlas", "says its page is " + std::to_string(number(0)) + "x" + std::to_string(number(1)) +
                                      " but the picture is " + std::to_string(pageW) + "x" + std::to_string(pageH));
                }
            }
            if (indented && key == "xy") {
                x = number(0);
                y = number(1);
            }
            if (indented && key == "size") checkRegionFits(number(0), number(1));
            if (!indented) region.clear();
        }
        if (pages == 0) fail("atlas", "names no page");
    }

    void checkPlist(const std::map<std::string, std::string>& rules) {
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_file(path_.c_str());
        if (!parsed) {
            fail("plist", std::string("not valid XML (") + parsed.description() + ")");
            return;
        }
        pugi::xml_node dict = doc.child("plist").child("dict");
        if (!dict) {
            fail("plist", "has no <plist><dict>");
            return;
        }
        if (!rules.count("particle")) return;
        std::map<std::string, std::string> values;
        // The value is the element right after its key. That works with indented files because
        // pugixml drops blank text between elements by default.
        for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
            values[key.text().get()] = key.next_sibling().text().get();
        }
        for (const char* needed : {"maxParticles", "particleLifespan", "emitterType"}) {
            if (!values.count(needed)) fail("particle", std::string("has no ") + needed);
        }
        // A picture embedded in the plist itself needs no texture file.
        if (values.count("textureImageData") && !values["textureImageData"].empty()) return;
        std::string texture = values["textureFileName"];
        std::string folder = name_.substr(0, name_.rfind('/') + 1);
        // Looks beside the plist first, then takes the name as a path from the root of the pack.
        // No texture name at all is a problem too.
        if (texture.empty() || (lookup_.find(folder + texture).empty() && lookup_.find(texture).empty())) {
            fail("particle", "its texture '" + texture + "' is missing");
        }
    }

    void checkFont(const std::string& b) {
        // The first signature holds zero bytes, so its length is given explicitly; without it the
        // string would end before its first byte. Only the signature and a minimum length are
        // tested, not the font's tables.
        if (b.size() < 12 || !(b.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || b.compare(0, 4, "true") == 0 ||
                               b.compare(0, 4, "OTTO") == 0)) {
            fail("ttf", "not a TrueType or OpenType font");
        }
    }

    // A text bitmap font, read by the game's own reader: its pages must be
    // there, of the size it says, every glyph on its page, and every
    // character the rule lists present.
    void checkBitmapFont(const std::string& text, const std::map<std::string, std::string>& rules) {
        eng::BitmapFontData font;
        std::string error;
        if (!eng::parseBitmapFont(text, &font, &error)) {
            fail("fnt", "the game cannot read it (" + error + ")");
            return;
        }
        std::string folder = name_.substr(0, name_.rfind('/') + 1);
        // Holds just the pages that decoded, by their id, so the glyph check below can tell which
        // sizes it knows.
        std::map<int, std::pair<int, int>> pageSizes;
        for (const auto& [id, file] : font.pages) {
            std::string page = lookup_.find(folder + file);
            int w = 0, h = 0;
            bool alpha = false;
            std::vector<uint8_t> rgba;
            std::string pngError;
            if (page.empty()) {
                fail("fnt", "its page " + folder + file + " is missing");
                continue;
            }
            if (!decodePng(page, &w, &h, &alpha, &rgba, &pngError)) {
                fail("fnt", "its page " + folder + file + " is not a readable PNG");
                continue;
            }
            // A scale of 0 or less is not compared. Width and height are tested apart, so a font
            // may state just one of them.
            if ((font.scaleW > 0 && font.scaleW != w) || (font.scaleH > 0 && font.scaleH != h)) {
                fail("fnt", "says its pages are " + std::to_string(font.scaleW) + "x" + std::to_string(font.scaleH) +
                                " but " + folder + file + " is " + std::to_string(w) + "x" + std::to_string(h));
            }
            pageSizes[id] = {w, h};
        }
        std::vector<uint32_t> offPage;
        for (const auto& [id, g] : font.glyphs) {
            auto size = pageSizes.find(g.page);
            // Glyphs without a measured page cannot be placed, and those of zero width or height,
            // as a space may be, cover no pixels.
            if (size == pageSizes.end() || g.width == 0 || g.height == 0) continue;
            if (g.x < 0 || g.y < 0 || g.x + g.width > size->second.first || g.y + g.height > size->second.second) {
                offPage.push_back(id);
            }
        }
        if (!offPage.empty()) {
            // Sorted so that the message names the lowest code and does not depend on the order of
            // the glyph container.
            std::sort(offPage.begin(), offPage.end());
            fail("fnt", std::to_string(offPage.size()) + " glyph(s) lie outside their page, the first is " +
                            std::to_string(offPage.front()));
        }
        auto chars = rules.find("chars");
        if (chars != rules.end()) {
            const std::string& range = chars->second;
            size_t dash = range.find('-');
            // "32-126" asks for 95 characters, both ends included; "65" without a dash asks for
            // that one alone, as substr then takes the whole text.
            long first = std::atol(range.substr(0, dash).c_str());
            long last = dash == std::string::npos ? first : std::atol(range.substr(dash + 1).c_str());
            std::vector<long> missing;
            for (long cp = first; cp <= last; ++cp) {
                if (!font.glyphs.count(static_cast<uint32_t>(cp))) missing.push_back(cp);
            }
            if (!missing.empty()) {
                fail("chars", std::to_string(missing.size()) + " character(s) of " + range + " are missing, the first is " +
                                  std::to_string(missing.front()));
            }
        }
    }

    std::string name_, path_;
    const Lookup& lookup_;
    CheckReport* report_;
};

}  // namespace

// Reads the manifest once and checks its files in the order listed. Without a manifest there is
// nothing to compare with, so the report holds that one problem and a count of 0.
CheckReport checkPack(const std::string& packFolder, const std::string& overrideFolder) {
    CheckReport report;
    Lookup lookup{packFolder, overrideFolder};
    std::string manifest;
    if (!readFile(packFolder + "/manifest.txt", &manifest)) {
        report.problems.push_back({"manifest.txt", "present", "no manifest in " + packFolder + " (build the resources target)"});
        return report;
    }
    std::set<std::string> listed;
    std::istringstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> words = splitWords(line, ' ');
        if (words.size() < 2) continue;
        const std::string& name = words[0];
        // Noted before the checks, so a listed file that fails them is not also called unknown in
        // the notes.
        listed.insert(name);
        std::map<std::string, std::string> rules;
        for (size_t i = 2; i < words.size(); ++i) {
            size_t eq = words[i].find('=');
            // Splits at the first equals sign: "size=64x64" becomes size with the value 64x64, and
            // a bare "alpha" gets an empty value. That is why checks for bare rules ask whether
            // the key exists and ignore its value.
            rules[words[i].substr(0, eq)] = eq == std::string::npos ? "" : words[i].substr(eq + 1);
        }
        // Counts listed files, including those found missing just below.
        ++report.checked;
        std::string path = lookup.find(name);
        if (path.empty()) {
            report.problems.push_back({name, "present", "missing from the override folder and the pack"});
            continue;
        }
        // The Checker lives for this statement only, so the lookup and report it points to outlive
        // it.
        Checker(name, path, lookup, &report).check(words[1], rules);
    }
    if (!overrideFolder.empty()) {
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty walk instead of an
        // exception.
        for (const auto& entry : fs::recursive_directory_iterator(overrideFolder, ec)) {
            if (!entry.is_regular_file()) continue;
            // Made relative and with forward slashes on every platform, to match the way manifest
            // names are joined to folders.
            std::string name = fs::relative(entry.path(), overrideFolder).generic_string();
            if (!listed.count(name)) report.notes.push_back(name + ": not a file of the pack (a misspelt name?)");
        }
        // Directory order is unspecified; sorting keeps the notes the same from run to run.
        std::sort(report.notes.begin(), report.notes.end());
    }
    return report;
}

}  // namespace assetcheck
