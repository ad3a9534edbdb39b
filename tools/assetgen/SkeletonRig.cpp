/*
 * Turns a rig text into three pack files: a page picture, an atlas that locates each region on it,
 * and a JSON skeleton with bones, slots, skins and animations. Parsing comes first and checks the
 * names that link these parts, so the later steps look them up without testing again. Packing then
 * fills in the region positions, which both the page drawing and the atlas text read. An optional
 * preview draws the setup pose from the same parsed rig.
 */
#include "SkeletonRig.h"

#include <cairo.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

namespace assetgen {
namespace {

// Transparent pixels kept between regions and along the page edge. The atlas asks for linear
// filtering, which samples neighbouring pixels, so without a gap one region's edge would show
// traces of the next.
constexpr int kPadding = 2;
// Largest page side in pixels. The error text in compileRig spells this number out, so change the
// two together.
constexpr int kMaxPage = 2048;

// Setup pose of one bone: x, y and rotation (degrees) are relative to the parent. The defaults are
// the values that skeletonJson leaves out.
struct Bone {
    std::string name, parent;
    double x = 0, y = 0, rotation = 0, length = 0, scaleX = 1, scaleY = 1;
};

// One drawing layer tied to a bone. The order of slots in the rig is the draw order, and an empty
// attachment means the slot shows nothing in the setup pose.
struct Slot {
    std::string name, bone, attachment, color;
};

// What a skin shows in a slot under a given name. Two skins can use the same slot and name with
// different regions, which is how a skin swap changes the picture while animations keep using one
// name. The offset places the picture's centre in the bone's space.
struct Attachment {
    std::string skin, slot, name, region;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    SourceLine line;
};

// One point of a timeline. A rotate key has one value, translate and scale keys have two (x, y),
// and attachment and color keys leave values empty and use text.
struct Key {
    double time = 0;
    std::vector<double> values;
    std::string text;   // attachment name or colour
    std::string curve;  // "", "linear" or "stepped"
};

struct Timeline {
    std::string kind;    // rotate, translate, scale, attachment, color
    std::string target;  // bone or slot
    std::vector<Key> keys;
};

struct EventKey {
    double time = 0;
    std::string name, text;
    double number = 0;
};

struct Animation {
    std::string name;
    std::vector<Timeline> timelines;
    std::vector<EventKey> events;
};

// A picture and its top-left corner on the page, in pixels. The corner stays 0, 0 until
// packRegions sets it; the size is taken from the recipe.
struct Region {
    ImageRecipe recipe;
    int x = 0, y = 0;
};

// The whole parsed file. Lists keep the file's order, which matters for bones (parents first) and
// slots (draw order). The base is the pack path without extension, from which the output names are
// built.
struct Rig {
    std::string base;
    double width = 0, height = 0;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Attachment> attachments;
    std::vector<Region> regions;
    std::vector<std::string> events;
    std::vector<Animation> animations;
    // Names the rig has to provide, grouped under bones, slots, animations or skins. They are
    // checked at the end of parsing and also passed on in the rules for the JSON file.
    std::map<std::string, std::vector<std::string>> required;
};

// Linear search by name, or nullptr. The result points into the list, so it is valid just until
// the list grows; the parser uses it for immediate checks and doesn't store it.
template <typename T>
const T* findNamed(const std::vector<T>& list, const std::string& name) {
    for (const T& item : list) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

// Separate from findNamed because a region's name sits inside its recipe.
const Region* findRegion(const Rig& rig, const std::string& name) {
    for (const Region& r : rig.regions) {
        if (r.recipe.name == name) return &r;
    }
    return nullptr;
}

// Splits a key word in a fixed order: time up to the first colon, then the curve after the tilde,
// then the value. For translate, "0.5:10,-4~stepped" gives time 0.5, curve "stepped" and values 10
// and -4. The curve has to come off before the value is read, or "-4~stepped" would be parsed as a
// number.
Key parseKey(const SourceLine& line, const std::string& word, const std::string& kind) {
    Key key;
    size_t colon = word.find(':');
    if (colon == std::string::npos) line.fail("a key is <time>:<value>, not '" + word + "'");
    key.time = parseNumber(line, word.substr(0, colon));
    if (key.time < 0) line.fail("a key time cannot be negative");
    std::string value = word.substr(colon + 1);
    size_t tilde = value.find('~');
    if (tilde != std::string::npos) {
        key.curve = value.substr(tilde + 1);
        value = value.substr(0, tilde);
        if (key.curve != "linear" && key.curve != "stepped") line.fail("a curve is ~linear or ~stepped");
    }
    if (kind == "attachment" || kind == "color") {
        key.text = value;
        if (kind == "color") {
            Rgba unused;
            // The colour is parsed just to check it; the text itself goes into the JSON. The
            // length test demands all eight digits, so alpha must be written out.
            if (!parseHexColour("#" + value, &unused) || value.size() != 8) line.fail("a colour key is rrggbbaa");
        }
        return key;
    }
    size_t comma = value.find(',');
    if (kind == "rotate") {
        key.values.push_back(parseNumber(line, value));
    } else {
        if (comma == std::string::npos) line.fail("a " + kind + " key is <time>:<x>,<y>");
        key.values.push_back(parseNumber(line, value.substr(0, comma)));
        key.values.push_back(parseNumber(line, value.substr(comma + 1)));
    }
    return key;
}

// Reads the rig in one pass, where a name must be defined above its use, then runs the checks that
// need the complete file. Errors are thrown, so a returned rig has passed all of them.
Rig parseRig(const std::string& path) {
    std::vector<SourceLine> lines = readSourceLines(path);
    Rig rig;
    size_t i = 0;
    while (i < lines.size()) {
        const SourceLine& line = lines[i];
        const std::string& command = line.words[0];
        if (command == "region") {
            Region region;
            // A region spans several lines, so the block parser gets the index by pointer and
            // moves it on; the loop therefore continues without its own ++i.
            region.recipe = parseImageBlock(lines, &i, 1);
            if (findRegion(rig, region.recipe.name)) line.fail("region '" + region.recipe.name + "' is defined twice");
            rig.regions.push_back(region);
            continue;
        }
        Fields f(line, 1);
        if (command == "skeleton") {
            rig.base = f.word(0);
        } else if (command == "size") {
            rig.width = f.number(0);
            rig.height = f.number(1);
        } else if (command == "require") {
            const std::string& what = f.word(0);
            if (what != "bones" && what != "slots" && what != "animations" && what != "skins") {
                line.fail("require bones|slots|animations|skins <names>");
            }
            for (size_t k = 1; k < f.count(); ++k) rig.required[what].push_back(f.word(k));
        } else if (command == "bone") {
            Bone b;
            b.name = f.word(0);
            b.parent = f.text("parent", "");
            b.x = f.number("x", 0);
            b.y = f.number("y", 0);
            b.rotation = f.number("rotation", 0);
            b.length = f.number("length", 0);
            b.scaleX = f.number("scaleX", 1);
            b.scaleY = f.number("scaleY", 1);
            if (findNamed(rig.bones, b.name)) line.fail("bone '" + b.name + "' is defined twice");
            if (rig.bones.empty() && !b.parent.empty()) line.fail("the first bone is the root: it has no parent");
            // Requiring the parent to be defined already rules out cycles and a second root. It
            // also guarantees that parents precede children in the list, which setupPosePng relies
            // on when it chains transforms.
            if (!rig.bones.empty() && !findNamed(rig.bones, b.parent)) {
                line.fail("bone '" + b.name + "' needs parent=<a bone defined above>");
            }
            rig.bones.push_back(b);
        } else if (command == "slot") {
            Slot s;
            s.name = f.word(0);
            s.bone = f.text("bone", "");
            s.attachment = f.text("attachment", "");
            s.color = f.text("color", "");
            if (!findNamed(rig.bones, s.bone)) line.fail("slot '" + s.name + "' needs bone=<a bone defined above>");
            if (findNamed(rig.slots, s.name)) line.fail("slot '" + s.name + "' is defined twice");
            rig.slots.push_back(s);
        } else if (command == "attach") {
            Attachment a;
            a.line = line;
            a.skin = f.word(0);
            a.slot = f.word(1);
            a.name = f.word(2);
            // The region defaults to the attachment's name, so it needs to be given only when the
            // two differ.
            a.region = f.text("region", a.name);
            a.x = f.number("x", 0);
            a.y = f.number("y", 0);
            a.rotation = f.number("rotation", 0);
            a.scaleX = f.number("scaleX", 1);
            a.scaleY = f.number("scaleY", 1);
            if (!findNamed(rig.slots, a.slot)) line.fail("'" + a.slot + "' is not a slot defined above");
            // Thanks to this check, skeletonJson and setupPosePng can dereference the result of
            // findRegion without a null test.
            if (!findRegion(rig, a.region)) line.fail("'" + a.region + "' is not a region defined above");
            rig.attachments.push_back(a);
        } else if (command == "event") {
            rig.events.push_back(f.word(0));
        } else if (command == "animation") {
            Animation anim;
            anim.name = f.word(0);
            f.finish();
            if (findNamed(rig.animations, anim.name)) line.fail("animation '" + anim.name + "' is defined twice");
            // Uses the outer index to consume the body: the first ++i steps over the header line,
            // and the one after the loop steps over 'end'. Running out of lines is reported at the
            // header, where the unclosed animation starts.
            for (++i;; ++i) {
                if (i >= lines.size()) line.fail("animation '" + anim.name + "' has no 'end'");
                const SourceLine& l = lines[i];
                const std::string& kind = l.words[0];
                if (kind == "end") break;
                Fields k(l, 1);
                if (kind == "event") {
                    EventKey e;
                    e.time = k.number(0);
                    e.name = k.word(1);
                    e.text = k.text("string", "");
                    e.number = k.number("int", 0);
                    k.finish();
                    if (std::find(rig.events.begin(), rig.events.end(), e.name) == rig.events.end()) {
                        l.fail("'" + e.name + "' is not an event declared above");
                    }
                    anim.events.push_back(e);
                    continue;
                }
                if (kind != "rotate" && kind != "translate" && kind != "scale" && kind != "attachment" &&
                    kind != "color") {
                    l.fail("unknown timeline '" + kind + "' (rotate, translate, scale, attachment, color, event)");
                }
                Timeline t;
                t.kind = kind;
                t.target = k.word(0);
                // The kind decides whether the target is looked up among bones or slots, since a
                // bone and a slot may share a name.
                bool onBone = kind == "rotate" || kind == "translate" || kind == "scale";
                if (onBone && !findNamed(rig.bones, t.target)) l.fail("'" + t.target + "' is not a bone");
                if (!onBone && !findNamed(rig.slots, t.target)) l.fail("'" + t.target + "' is not a slot");
                for (size_t w = 1; w < k.count(); ++w) {
                    Key key = parseKey(l, k.word(w), kind);
                    // Equal times are refused as well as falling ones. The comparison is within
                    // this timeline only, so another line of the animation can start again at 0.
                    if (!t.keys.empty() && key.time <= t.keys.back().time) l.fail("key times must increase");
                    t.keys.push_back(key);
                }
                if (t.keys.empty()) l.fail("a timeline needs at least one key");
                k.finish();
                anim.timelines.push_back(t);
            }
            rig.animations.push_back(anim);
            ++i;
            continue;
        } else {
            line.fail("unknown rig command '" + command +
                      "' (skeleton, size, require, bone, region, slot, attach, event, animation)");
        }
        f.finish();
        ++i;
    }
    if (rig.base.empty()) throw SourceError(path + ":1: a rig starts with 'skeleton <pack path without extension>'");
    if (rig.bones.empty()) throw SourceError(path + ":1: a rig needs at least a root bone");
    // Slots come before the attach lines that refer to them, so a slot's setup attachment can be
    // checked only now. A match in any skin is enough.
    for (const Slot& s : rig.slots) {
        if (s.attachment.empty()) continue;
        bool found = false;
        for (const Attachment& a : rig.attachments) found = found || (a.slot == s.name && a.name == s.attachment);
        if (!found) throw SourceError(path + ": slot '" + s.name + "' shows '" + s.attachment + "', which no skin has");
    }
    for (const Animation& anim : rig.animations) {
        for (const Timeline& t : anim.timelines) {
            if (t.kind != "attachment") continue;
            for (const Key& key : t.keys) {
                // "none" is the reserved word for hiding the slot, so it needs no attachment;
                // skeletonJson writes it as null.
                if (key.text == "none") continue;
                bool found = false;
                for (const Attachment& a : rig.attachments) found = found || (a.slot == t.target && a.name == key.text);
                if (!found) {
                    throw SourceError(path + ": animation '" + anim.name + "' shows '" + key.text + "' in slot '" +
                                      t.target + "', which no skin has");
                }
            }
        }
    }
    for (const auto& [what, names] : rig.required) {
        for (const std::string& name : names) {
            bool found = false;
            if (what == "bones") found = findNamed(rig.bones, name) != nullptr;
            if (what == "slots") found = findNamed(rig.slots, name) != nullptr;
            if (what == "animations") found = findNamed(rig.animations, name) != nullptr;
            if (what == "skins") {
                // Skins have no command of their own: one exists when an attach line names it.
                // Requiring "default" thus needs at least one attachment in it, although the JSON
                // has a default entry in any case.
                for (const Attachment& a : rig.attachments) found = found || a.skin == name;
            }
            if (!found) throw SourceError(path + ": the game needs " + what + " '" + name + "', the rig has none");
        }
    }
    return rig;
}

// Rounds a page height up by doubling from 16: 66 passes 16, 32 and 64 and becomes 128, while 10
// becomes 16 and an exact power stays as it is.
int nextPowerOfTwo(int v) {
    int p = 16;
    while (p < v) p *= 2;
    return p;
}

// Shelf packing, tallest first; tries page widths and keeps the smallest page.
bool packRegions(std::vector<Region>* regions, int* pageW, int* pageH) {
    // Sorting pointers leaves the regions themselves in file order, which the atlas text and page
    // drawing follow. The pointers hold because the list isn't resized here.
    std::vector<Region*> order;
    for (Region& r : *regions) order.push_back(&r);
    // The tallest region opens each shelf, so the later ones fit below its height. Names break
    // ties, which keeps the layout independent of the order in the file.
    std::stable_sort(order.begin(), order.end(), [](const Region* a, const Region* b) {
        if (a->recipe.height != b->recipe.height) return a->recipe.height > b->recipe.height;
        return a->recipe.name < b->recipe.name;
    });
    // Example with regions 50 x 40 and 30 x 20. At width 64 the first goes to 2,2; the second
    // would end at 86, so it starts a shelf at 2,44 and the needed height 66 becomes 128. At width
    // 128 both share a shelf and the height is 64. The areas are equal and neither page is
    // squarer, so the earlier 64 x 128 stays.
    long bestArea = -1;
    for (int width = 64; width <= kMaxPage; width *= 2) {
        int x = kPadding, y = kPadding, shelf = 0;
        bool fits = true;
        std::vector<std::pair<int, int>> places;
        for (Region* r : order) {
            int w = r->recipe.width, h = r->recipe.height;
            // A region wider than the page can't be helped by a new shelf, so this width is given
            // up and the next one tried.
            if (w + 2 * kPadding > width) {
                fits = false;
                break;
            }
            if (x + w + kPadding > width) {
                x = kPadding;
                y += shelf + kPadding;
                shelf = 0;
            }
            // Positions are collected in the same order as the sorted pointers and copied to the
            // regions only if this width wins, so a worse try doesn't disturb the best layout.
            places.emplace_back(x, y);
            x += w + kPadding;
            shelf = std::max(shelf, h);
        }
        if (!fits) continue;
        int height = nextPowerOfTwo(y + shelf + kPadding);
        if (height > kMaxPage) continue;
        long area = static_cast<long>(width) * height;
        // The smallest page; of equal ones the squarest (GPUs like it better).
        bool squarer = area == bestArea && std::max(width, height) < std::max(*pageW, *pageH);
        if (bestArea < 0 || area < bestArea || squarer) {
            bestArea = area;
            *pageW = width;
            *pageH = height;
            for (size_t k = 0; k < order.size(); ++k) {
                order[k]->x = places[k].first;
                order[k]->y = places[k].second;
            }
        }
    }
    // False means that no width worked, either because a region is too wide or because the shelves
    // grow too high; the page size is then left untouched.
    return bestArea >= 0;
}

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void number(Writer& w, const char* key, double value) {
    w.Key(key);
    double rounded = std::round(value * 10000) / 10000;
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e9) w.Int(static_cast<int>(rounded));
    else w.Double(rounded);
}

// Writes the curve from this key to the next. Linear is the format's default and is left out,
// whereas a key with no curve in the rig gets the easing below.
void writeCurve(Writer& w, const Key& key) {
    if (key.curve == "linear") return;
    w.Key("curve");
    if (key.curve == "stepped") {
        w.String("stepped");
        return;
    }
    // Ease in and out: soft starts and stops read as friendly motion.
    w.StartArray();
    // Two control points of a Bezier curve, 0.25,0 and 0.75,1, with time and progress each running
    // from 0 to 1. Their flat handles make the speed zero at both ends.
    w.Double(0.25);
    w.Int(0);
    w.Double(0.75);
    w.Int(1);
    w.EndArray();
}

std::string skeletonJson(const Rig& rig, const std::string& pageName) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 1);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    // The writer cuts extra decimals off instead of rounding them, which is why number() rounds
    // first.
    w.SetMaxDecimalPlaces(4);
    w.StartObject();
    w.Key("skeleton");
    w.StartObject();
    w.Key("hash");
    w.String(rig.base.c_str());
    w.Key("spine");
    w.String("3.6.53");
    number(w, "width", rig.width);
    number(w, "height", rig.height);
    w.Key("images");
    w.String("./");
    w.EndObject();

    w.Key("bones");
    w.StartArray();
    for (const Bone& b : rig.bones) {
        w.StartObject();
        w.Key("name");
        w.String(b.name.c_str());
        if (!b.parent.empty()) {
            w.Key("parent");
            w.String(b.parent.c_str());
        }
        // Fields equal to the format's defaults are left out to keep the file short; a missing
        // scale reads as 1 and the others as 0.
        if (b.length != 0) number(w, "length", b.length);
        if (b.x != 0) number(w, "x", b.x);
        if (b.y != 0) number(w, "y", b.y);
        if (b.rotation != 0) number(w, "rotation", b.rotation);
        if (b.scaleX != 1) number(w, "scaleX", b.scaleX);
        if (b.scaleY != 1) number(w, "scaleY", b.scaleY);
        w.EndObject();
    }
    w.EndArray();

    w.Key("slots");
    w.StartArray();
    for (const Slot& s : rig.slots) {
        w.StartObject();
        w.Key("name");
        w.String(s.name.c_str());
        w.Key("bone");
        w.String(s.bone.c_str());
        if (!s.color.empty()) {
            w.Key("color");
            w.String(s.color.c_str());
        }
        if (!s.attachment.empty()) {
            w.Key("attachment");
            w.String(s.attachment.c_str());
        }
        w.EndObject();
    }
    w.EndArray();

    // Skins in first-use order, "default" first; slots in draw order.
    std::vector<std::string> skins{"default"};
    for (const Attachment& a : rig.attachments) {
        if (std::find(skins.begin(), skins.end(), a.skin) == skins.end()) skins.push_back(a.skin);
    }
    w.Key("skins");
    w.StartObject();
    for (const std::string& skin : skins) {
        w.Key(skin.c_str());
        w.StartObject();
        for (const Slot& s : rig.slots) {
            bool any = false;
            for (const Attachment& a : rig.attachments) any = any || (a.skin == skin && a.slot == s.name);
            // A slot for which this skin has no attachment gets no entry, so no empty objects are
            // written.
            if (!any) continue;
            w.Key(s.name.c_str());
            w.StartObject();
            for (const Attachment& a : rig.attachments) {
                if (a.skin != skin || a.slot != s.name) continue;
                const Region* region = findRegion(rig, a.region);
                w.Key(a.name.c_str());
                w.StartObject();
                // A runtime looks up the atlas region by the attachment's name unless a path is
                // given, so the path is needed just when the names differ.
                if (a.region != a.name) {
                    w.Key("path");
                    w.String(a.region.c_str());
                }
                number(w, "x", a.x);
                number(w, "y", a.y);
                if (a.rotation != 0) number(w, "rotation", a.rotation);
                if (a.scaleX != 1) number(w, "scaleX", a.scaleX);
                if (a.scaleY != 1) number(w, "scaleY", a.scaleY);
                number(w, "width", region->recipe.width);
                number(w, "height", region->recipe.height);
                w.EndObject();
            }
            w.EndObject();
        }
        w.EndObject();
    }
    w.EndObject();

    if (!rig.events.empty()) {
        w.Key("events");
        w.StartObject();
        for (const std::string& e : rig.events) {
            w.Key(e.c_str());
            w.StartObject();
            w.EndObject();
        }
        w.EndObject();
    }

    w.Key("animations");
    w.StartObject();
    for (const Animation& anim : rig.animations) {
        w.Key(anim.name.c_str());
        w.StartObject();
        for (const char* group : {"slots", "bones"}) {
            bool onBones = std::string(group) == "bones";
            // Timelines of one target may be scattered through the animation, but JSON needs them
            // under a single key. For rotate arm, rotate leg, translate arm the targets are arm
            // and leg, and arm then receives both of its timelines.
            std::vector<std::string> targets;
            for (const Timeline& t : anim.timelines) {
                bool boneKind = t.kind == "rotate" || t.kind == "translate" || t.kind == "scale";
                if (boneKind == onBones && std::find(targets.begin(), targets.end(), t.target) == targets.end()) {
                    targets.push_back(t.target);
                }
            }
            if (targets.empty()) continue;
            w.Key(group);
            w.StartObject();
            for (const std::string& target : targets) {
                w.Key(target.c_str());
                w.StartObject();
                for (const Timeline& t : anim.timelines) {
                    if (t.target != target) continue;
                    // Matching the name isn't enough: a slot called like the bone would otherwise
                    // have its timelines written into the bones group.
                    bool boneKind = t.kind == "rotate" || t.kind == "translate" || t.kind == "scale";
                    if (boneKind != onBones) continue;
                    w.Key(t.kind.c_str());
                    w.StartArray();
                    for (const Key& key : t.keys) {
                        w.StartObject();
                        number(w, "time", key.time);
                        if (t.kind == "rotate") {
                            number(w, "angle", key.values[0]);
                        } else if (t.kind == "translate" || t.kind == "scale") {
                            number(w, "x", key.values[0]);
                            number(w, "y", key.values[1]);
                        } else if (t.kind == "attachment") {
                            w.Key("name");
                            if (key.text == "none") w.Null();
                            else w.String(key.text.c_str());
                        } else {
                            w.Key("color");
                            w.String(key.text.c_str());
                        }
                        // Swapping an attachment is instant, with nothing to interpolate, so those
                        // keys have no curve.
                        if (t.kind != "attachment") writeCurve(w, key);
                        w.EndObject();
                    }
                    w.EndArray();
                }
                w.EndObject();
            }
            w.EndObject();
        }
        if (!anim.events.empty()) {
            w.Key("events");
            w.StartArray();
            for (const EventKey& e : anim.events) {
                w.StartObject();
                number(w, "time", e.time);
                w.Key("name");
                w.String(e.name.c_str());
                if (e.number != 0) number(w, "int", e.number);
                if (!e.text.empty()) {
                    w.Key("string");
                    w.String(e.text.c_str());
                }
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    (void)pageName;
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// Lists the regions under one page, at the positions set by packRegions. Pictures are neither
// turned nor trimmed, so rotate is false, size equals orig and the offset is 0; index -1 marks a
// region that isn't part of a numbered sequence.
std::string atlasText(const Rig& rig, const std::string& pageName, int pageW, int pageH) {
    std::string text = "\n" + pageName + "\n";
    text += "size: " + std::to_string(pageW) + "," + std::to_string(pageH) + "\n";
    text += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const Region& r : rig.regions) {
        std::string w = std::to_string(r.recipe.width), h = std::to_string(r.recipe.height);
        text += r.recipe.name + "\n";
        text += "  rotate: false\n";
        text += "  xy: " + std::to_string(r.x) + ", " + std::to_string(r.y) + "\n";
        text += "  size: " + w + ", " + h + "\n";
        text += "  orig: " + w + ", " + h + "\n";
        text += "  offset: 0, 0\n";
        text += "  index: -1\n";
    }
    return text;
}

// Builds the comma-separated value of one rule: "root" and "arm" become "root,arm", and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

// The setup pose drawn the way a runtime would: every slot's attachment at
// its bone's world transform, in draw order. A picture to look at, not part
// of the pack.
std::string setupPosePng(const Rig& rig, const ImagePainter& painter) {
    // An affine transform: a point px, py maps to a*px + b*py + x and c*px + d*py + y. The
    // defaults are the identity, which serves as the root's parent.
    struct World {
        double a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;  // y up
    };
    std::map<std::string, World> world;
    for (const Bone& bone : rig.bones) {
        // The parent's entry is already filled in because parents come first in the bone list.
        World parent = bone.parent.empty() ? World{} : world[bone.parent];
        double r = bone.rotation * 3.14159265358979323846 / 180;
        double la = std::cos(r) * bone.scaleX, lb = -std::sin(r) * bone.scaleY;
        double lc = std::sin(r) * bone.scaleX, ld = std::cos(r) * bone.scaleY;
        World w;
        w.a = parent.a * la + parent.b * lc;
        w.b = parent.a * lb + parent.b * ld;
        w.c = parent.c * la + parent.d * lc;
        w.d = parent.c * lb + parent.d * ld;
        // The bone's offset is turned and scaled by the parent before the parent's position is
        // added. With a parent at 10,0 rotated by 90 degrees, a child at x = 5 lands at 10,5.
        w.x = parent.a * bone.x + parent.b * bone.y + parent.x;
        w.y = parent.c * bone.x + parent.d * bone.y + parent.y;
        world[bone.name] = w;
    }
    // Leaves a margin of 100 pixels on each side for parts that reach beyond the stated size.
    int width = static_cast<int>(rig.width) + 200, height = static_cast<int>(rig.height) + 200;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.85, 0.93, 0.85);
    cairo_paint(cr);
    for (const Slot& slot : rig.slots) {
        if (slot.attachment.empty()) continue;
        const Attachment* att = nullptr;
        for (const Attachment& a : rig.attachments) {
            // Just the default skin is drawn; a slot whose setup attachment exists only in another
            // skin is missing from the preview.
            if (a.slot == slot.name && a.name == slot.attachment && a.skin == "default") att = &a;
        }
        if (!att) continue;
        const Region* region = findRegion(rig, att->region);
        const World& w = world[slot.bone];
        cairo_surface_t* image = painter.render(region->recipe);
        cairo_save(cr);
        // Skeleton space (y up, root at the bottom centre) to picture space.
        cairo_matrix_t toPicture;
        // Flips y and moves the origin. For a rig of 300 x 400 the picture is 500 x 600, so the
        // skeleton point 0,50 appears at 250,450.
        cairo_matrix_init(&toPicture, 1, 0, 0, -1, width / 2.0, height - 100.0);
        cairo_matrix_t bone;
        // Cairo takes the matrix column by column (xx, yx, xy, yy), hence c before b.
        cairo_matrix_init(&bone, w.a, w.c, w.b, w.d, w.x, w.y);
        cairo_matrix_t m;
        // Cairo's product applies its first matrix first: from bone space to skeleton space, then
        // to the picture. Swapping the two would flip and shift before the bone's transform.
        cairo_matrix_multiply(&m, &bone, &toPicture);
        cairo_transform(cr, &m);
        cairo_translate(cr, att->x, att->y);
        cairo_rotate(cr, att->rotation * 3.14159265358979323846 / 180);
        cairo_scale(cr, att->scaleX, -att->scaleY);  // the picture's rows run downwards
        // An attachment's position refers to the centre of its picture, so the source is shifted
        // back by half its size.
        cairo_set_source_surface(cr, image, -region->recipe.width / 2.0, -region->recipe.height / 2.0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(image);
    }
    cairo_destroy(cr);
    std::string png = surfaceToPng(surface);
    cairo_surface_destroy(surface);
    return png;
}

}  // namespace

// Parses, packs, draws the page and writes the three files, returning their pack names. Packing
// must precede both the drawing and the atlas text, which read the positions it stores. A failed
// parse, layout or write ends in a SourceError.
std::vector<std::string> compileRig(const std::string& rigPath, const ImagePainter& painter, Pack* pack,
                                    const std::string& previewFolder) {
    Rig rig = parseRig(rigPath);
    int pageW = 0, pageH = 0;
    if (rig.regions.empty()) throw SourceError(rigPath + ": a rig needs at least one region");
    if (!packRegions(&rig.regions, &pageW, &pageH)) {
        throw SourceError(rigPath + ": the regions do not fit on one 2048 x 2048 page");
    }
    // A new ARGB32 surface is fully transparent, so the padding stays clear and painting a region
    // onto it copies its pixels unchanged.
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pageW, pageH);
    cairo_t* cr = cairo_create(page);
    for (const Region& r : rig.regions) {
        cairo_surface_t* image = nullptr;
        // Cairo handles have no destructors, so they are released by hand before the error travels
        // on.
        try {
            image = painter.render(r.recipe);
        } catch (...) {
            cairo_destroy(cr);
            cairo_surface_destroy(page);
            throw;
        }
        cairo_set_source_surface(cr, image, r.x, r.y);
        cairo_paint(cr);
        cairo_surface_destroy(image);
    }
    cairo_destroy(cr);

    std::string base = rig.base;
    // Keeps the trailing slash: "ui/hero" gives "ui/" and the page name "hero.png". Without a
    // slash, rfind returns npos, which wraps to 0 when 1 is added, and the folder is empty. The
    // atlas names its page relative to its own folder.
    std::string folder = base.substr(0, base.rfind('/') + 1);
    std::string pageName = base.substr(folder.size()) + ".png";
    std::string jsonRules = "json skeleton";
    // Each group of required names becomes one more word of the rule, such as " bones=root,arm".
    for (const auto& [what, names] : rig.required) jsonRules += " " + what + "=" + joined(names);

    // The page's size is the atlas's business (assetcheck compares the two), so
    // an artist's export may pack its pages differently.
    bool ok = pack->write(base + ".png", surfaceToPng(page), "png alpha");
    cairo_surface_destroy(page);
    // The write stands before "&& ok" so that it still runs after an earlier failure; the result
    // is judged once, after all three.
    ok = pack->write(base + ".atlas", atlasText(rig, pageName, pageW, pageH), "atlas") && ok;
    ok = pack->write(base + ".json", skeletonJson(rig, pageName), jsonRules) && ok;
    if (!ok) throw SourceError(rigPath + ": could not write the skeleton files");
    // The preview comes after the pack files are written and isn't in the returned list; an empty
    // folder name turns it off.
    if (!previewFolder.empty()) {
        std::string name = base.substr(folder.size());
        writeFileAtomically(previewFolder + "/" + name + ".png", setupPosePng(rig, painter));
    }
    return {base + ".json", base + ".atlas", base + ".png"};
}

}  // namespace assetgen
