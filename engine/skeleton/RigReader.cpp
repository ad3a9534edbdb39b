/*
 * Turns skeleton JSON into the shared skeleton data, resolving names to indices or pointers and
 * applying the load scale on the way. One reader object handles one document: it parses the text,
 * then reads the sections in an order that lets later ones look up what earlier ones stored.
 * Helpers report trouble by recording a message and returning false, which travels up through the
 * callers and drops the half-built data. Linked meshes are collected while skins are read and
 * completed once every skin exists. The outer functions add the source name to the message and log
 * it once.
 */
#include "engine/skeleton/RigReader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/base/Log.h"
#include "engine/data/JsonNesting.h"
#include "engine/skeleton/Rig.h"

namespace eng::skel {
namespace {

constexpr const char* kTag = "skeleton";
using Value = rapidjson::Value;

// Parses hex "RRGGBBAA" (or "RRGGBB").
bool parseColor(const char* text, Color4F* out) {
    const size_t len = std::strlen(text);
    // Six digits leave the alpha channel at its starting value of 1.
    if (len != 8 && len != 6) return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < len / 2; ++i) {
        int value = 0;
        for (size_t j = 0; j < 2; ++j) {
            const char c = text[i * 2 + j];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return false;
            // The first digit of a pair is the high one: "80" gives 8 * 16 + 0 = 128, which
            // becomes 128 / 255, about 0.502.
            value = value * 16 + digit;
        }
        channels[i] = value / 255.0f;
    }
    *out = Color4F(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Holds the state of one read. The data under construction sits in a member so that each section
// can search the earlier ones, and the current place in the document is kept apart from the
// message so that deep helpers need not know where they are. The error and the collected links are
// not reset between reads, so a new document needs a new reader.
class JsonRigReader {
public:
    // A null atlas is allowed: attachments are then read without regions. A given atlas must
    // outlive the data, because attachments keep pointers to its regions.
    JsonRigReader(const ImageAtlas* atlas, float scale) : atlas_(atlas), scale_(scale) {}

    std::unique_ptr<RigData> read(const std::string& json, std::string* error) {
        // RapidJSON's default parser recurses for nested values, so the depth is measured before
        // parsing to keep the stack use bounded.
        if (jsonNestingDepth(json.data(), json.size()) > kMaxJsonDepth) {
            *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return nullptr;
        }
        rapidjson::Document doc;
        doc.Parse(json.data(), json.size());
        if (doc.HasParseError()) {
            *error = std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                     rapidjson::GetParseError_En(doc.GetParseError());
            return nullptr;
        }
        if (!doc.IsObject()) {
            *error = "the top level is not an object";
            return nullptr;
        }
        data_ = std::make_unique<RigData>();
        // The order matters, and the first failure stops the chain. IK and slots look up bones,
        // skins need the slot count and the bone count, and animations refer to bones, slots,
        // skins, events and IK constraints. Moving a section ahead of one it searches would make
        // valid names fail as unknown.
        if (!readHeader(doc) || !readBones(doc) || !readIk(doc) || !readSlots(doc) || !readSkins(doc) ||
            !readEvents(doc) || !readAnimations(doc)) {
            *error = where_.empty() ? error_ : where_ + ": " + error_;
            return nullptr;
        }
        // Hands the data to the caller and leaves the reader without any.
        return std::move(data_);
    }

private:
    // ---- typed reads: absent keys take the default, wrong types fail ----
    bool fail(const std::string& what) {
        // Keeps the first message, since that is closest to the cause, and returns false so a
        // caller can fail and return in one statement.
        if (error_.empty()) error_ = what;
        return false;
    }
    // Null here means the key is absent. A key whose JSON value is null still gives a pointer, so
    // each typed read decides for itself how to treat that.
    const Value* member(const Value& obj, const char* key) {
        const auto it = obj.FindMember(key);
        return it == obj.MemberEnd() ? nullptr : &it->value;
    }
    // Only an absent key takes the fallback; an explicit JSON null is reported as a wrong type.
    // The value is read as a double and narrowed to float.
    bool number(const Value& obj, const char* key, float fallback, float* out) {
        const Value* v = member(obj, key);
        if (!v) {
            *out = fallback;
            return true;
        }
        if (!v->IsNumber()) return fail(std::string("\"") + key + "\" is not a number");
        *out = static_cast<float>(v->GetDouble());
        return true;
    }
    // Goes through float, so a fraction is cut towards zero, 2.9 becoming 2, and whole numbers
    // beyond 16777216 may be rounded.
    bool integer(const Value& obj, const char* key, int fallback, int* out) {
        float f;
        if (!number(obj, key, static_cast<float>(fallback), &f)) return false;
        // Converting a float outside the int range is undefined, so the range is checked first.
        // The upper limit is the largest float below 2^31, and the negated form also rejects NaN.
        if (!(f >= -2147483648.0f && f <= 2147483520.0f)) return fail(std::string("\"") + key + "\" is out of range");
        *out = static_cast<int>(f);
        return true;
    }
    bool text(const Value& obj, const char* key, const std::string& fallback, std::string* out) {
        const Value* v = member(obj, key);
        // Unlike the number and boolean reads, text treats an explicit null like an absent key.
        if (!v || v->IsNull()) {
            *out = fallback;
            return true;
        }
        if (!v->IsString()) return fail(std::string("\"") + key + "\" is not a string");
        *out = std::string(v->GetString(), v->GetStringLength());
        return true;
    }
    bool boolean(const Value& obj, const char* key, bool fallback, bool* out) {
        const Value* v = member(obj, key);
        if (!v) {
            *out = fallback;
            return true;
        }
        if (!v->IsBool()) return fail(std::string("\"") + key + "\" is not true or false");
        *out = v->GetBool();
        return true;
    }
    // An absent key leaves the output as it was, so the caller's initial colour acts as the
    // default.
    bool color(const Value& obj, const char* key, Color4F* out) {
        const Value* v = member(obj, key);
        if (!v) return true;
        if (!v->IsString() || !parseColor(v->GetString(), out)) {
            return fail(std::string("\"") + key + "\" is not an RRGGBBAA colour");
        }
        return true;
    }
    // An optional object or array member; null when absent.
    bool section(const Value& obj, const char* key, bool wantArray, const Value** out) {
        *out = member(obj, key);
        if (!*out) return true;
        // The test picks one type check from wantArray. With wantArray true an object fails, with
        // it false an array fails, and a JSON null fails either way.
        if (wantArray ? !(*out)->IsArray() : !(*out)->IsObject()) {
            return fail(std::string("\"") + key + "\" is not " + (wantArray ? "an array" : "an object"));
        }
        return true;
    }
    // Replaces the output rather than appending to it. One item of another type fails the whole
    // list, though items before it have already been stored.
    bool floats(const Value& v, const char* what, std::vector<float>* out) {
        if (!v.IsArray()) return fail(std::string("\"") + what + "\" is not an array");
        out->clear();
        out->reserve(v.Size());
        for (const Value& item : v.GetArray()) {
            if (!item.IsNumber()) return fail(std::string("\"") + what + "\" holds a non-number");
            out->push_back(static_cast<float>(item.GetDouble()));
        }
        return true;
    }

    // ---- sections ----
    bool readHeader(const Value& doc) {
        const Value* header;
        if (!section(doc, "skeleton", false, &header)) return false;
        // The header is optional; without it the data keeps its empty strings and zero size.
        if (!header) return true;
        where_ = "skeleton";
        return text(*header, "hash", "", &data_->hash) && text(*header, "spine", "", &data_->version) &&
               number(*header, "width", 0, &data_->width) && number(*header, "height", 0, &data_->height);
    }

    // Reads bones in file order and turns parent names into indices. Since a parent must already
    // be stored, a parent index is smaller than its child's, which rules out cycles and lets code
    // that walks the list from the front meet parents before children.
    bool readBones(const Value& doc) {
        const Value* bones;
        if (!section(doc, "bones", true, &bones)) return false;
        if (!bones) return true;
        for (const Value& b : bones->GetArray()) {
            // Errors name the bone by position until its name is known, then by name.
            where_ = "bone " + std::to_string(data_->bones.size());
            if (!b.IsObject()) return fail("not an object");
            BoneSetup bone;
            // The index equals the position in the vector, so the result of a name lookup can be
            // used directly as a subscript.
            bone.index = static_cast<int>(data_->bones.size());
            std::string parent;
            if (!text(b, "name", "", &bone.name) || !text(b, "parent", "", &parent)) return false;
            if (bone.name.empty()) return fail("has no name");
            where_ = "bone \"" + bone.name + "\"";
            if (!parent.empty()) {
                // The bone itself is not stored yet, so naming itself as parent fails just like
                // naming a later bone.
                bone.parent = data_->findBone(parent);
                if (bone.parent < 0) return fail("parent \"" + parent + "\" is not an earlier bone");
            }
            bool inheritRotation = true, inheritScale = true;
            std::string transform;
            if (!number(b, "length", 0, &bone.length) || !number(b, "x", 0, &bone.x) || !number(b, "y", 0, &bone.y) ||
                !number(b, "rotation", 0, &bone.rotation) || !number(b, "scaleX", 1, &bone.scaleX) ||
                !number(b, "scaleY", 1, &bone.scaleY) || !number(b, "shearX", 0, &bone.shearX) ||
                !number(b, "shearY", 0, &bone.shearY) || !boolean(b, "inheritRotation", true, &inheritRotation) ||
                !boolean(b, "inheritScale", true, &inheritScale) || !text(b, "transform", "", &transform)) {
                return false;
            }
            // The load scale applies to distances. Rotation, shear and the scale factors are
            // ratios or angles and stay as written: at load scale 0.5 an x of 40 becomes 20 while
            // a scaleX of 2 stays 2.
            bone.length *= scale_;
            bone.x *= scale_;
            bone.y *= scale_;
            // Two notations lead to the same inherit modes. A non-empty "transform" decides alone;
            // otherwise the two inherit flags do. With inheritRotation false and inheritScale true
            // the bone gets NoRotationOrReflection, and with both false only the parent's
            // translation is inherited.
            if (!transform.empty()) {
                static const struct { const char* name; BoneInherit mode; } kModes[] = {
                    {"normal", BoneInherit::Normal},
                    {"onlyTranslation", BoneInherit::OnlyTranslation},
                    {"noRotationOrReflection", BoneInherit::NoRotationOrReflection},
                    {"noScale", BoneInherit::NoScale},
                    {"noScaleOrReflection", BoneInherit::NoScaleOrReflection},
                };
                const auto it = std::find_if(std::begin(kModes), std::end(kModes),
                                             [&](const auto& m) { return transform == m.name; });
                if (it == std::end(kModes)) return fail("unknown transform \"" + transform + "\"");
                bone.inherit = it->mode;
            } else if (!inheritRotation && !inheritScale) {
                bone.inherit = BoneInherit::OnlyTranslation;
            } else if (!inheritRotation) {
                bone.inherit = BoneInherit::NoRotationOrReflection;
            } else if (!inheritScale) {
                bone.inherit = BoneInherit::NoScale;
            }
            data_->bones.push_back(bone);
        }
        where_.clear();
        return true;
    }

    // Reads the constraints, checks that each chain can be solved and sorts them into solving
    // order. Bones must already be loaded, because target and chain names become bone indices
    // here.
    bool readIk(const Value& doc) {
        const Value* iks;
        if (!section(doc, "ik", true, &iks)) return false;
        if (!iks) return true;
        for (const Value& k : iks->GetArray()) {
            where_ = "ik " + std::to_string(data_->ikConstraints.size());
            if (!k.IsObject()) return fail("not an object");
            IkSetup ik;
            std::string target;
            if (!text(k, "name", "", &ik.name) || !integer(k, "order", 0, &ik.order) ||
                !text(k, "target", "", &target) || !number(k, "mix", 1, &ik.mix) ||
                !boolean(k, "bendPositive", true, &ik.bendPositive)) {
                return false;
            }
            where_ = "ik \"" + ik.name + "\"";
            ik.target = data_->findBone(target);
            if (ik.target < 0) return fail("target bone \"" + target + "\" not found");
            const Value* bones = member(k, "bones");
            if (!bones || !bones->IsArray()) return fail("\"bones\" is not an array");
            for (const Value& b : bones->GetArray()) {
                if (!b.IsString()) return fail("a bone name is not a string");
                const int bone = data_->findBone(b.GetString());
                if (bone < 0) return fail(std::string("bone \"") + b.GetString() + "\" not found");
                ik.bones.push_back(bone);
            }
            if (ik.bones.empty() || ik.bones.size() > 2) return fail("needs one or two bones");
            // A two-bone chain must be a parent followed by its direct child. A grandchild is
            // refused, as is the right pair written in reverse.
            if (ik.bones.size() == 2 && data_->bones[size_t(ik.bones[1])].parent != ik.bones[0]) {
                return fail("the second bone is not a child of the first");
            }
            for (int bone : ik.bones) {
                // Solving a bone towards a target it carries would chase itself.
                for (int b = ik.target; b >= 0; b = data_->bones[size_t(b)].parent) {
                    if (b == bone) return fail("the target hangs from the chain");
                }
            }
            data_->ikConstraints.push_back(ik);
        }
        // Sorting is stable, so constraints with equal order keep their file order. It has to
        // happen before animations are read, since their timelines store positions in this list.
        std::stable_sort(data_->ikConstraints.begin(), data_->ikConstraints.end(),
                         [](const IkSetup& a, const IkSetup& b) { return a.order < b.order; });
        where_.clear();
        return true;
    }

    // Makes one timeline per named constraint. Times, curves, mixes and bend directions are
    // parallel arrays: each key adds one entry to each, and a key that fails aborts the whole
    // read, so a shorter array does not get through.
    bool readIkTimelines(AnimationClip* clip, const Value& iks) {
        for (const auto& k : iks.GetObject()) {
            const std::string name(k.name.GetString(), k.name.GetStringLength());
            const int constraint = data_->findIk(name);
            if (constraint < 0) return fail("ik \"" + name + "\" not found");
            if (!k.value.IsArray()) return fail("ik \"" + name + "\" is not an array");
            IkTimeline timeline;
            timeline.constraint = constraint;
            // A key that leaves out "bendPositive" takes the constraint's setup value, while one
            // without "mix" takes 1 whatever the setup mix is.
            const IkSetup& setup = data_->ikConstraints[size_t(constraint)];
            for (const Value& key : k.value.GetArray()) {
                if (!keyTime(key, timeline.times, &clip->duration)) return false;
                KeyCurve curve;
                float mix;
                bool bend;
                if (!readCurve(key, &curve) || !number(key, "mix", 1, &mix) ||
                    !boolean(key, "bendPositive", setup.bendPositive, &bend)) {
                    return false;
                }
                timeline.curves.push_back(curve);
                timeline.mixes.push_back(mix);
                timeline.bendPositive.push_back(bend);
            }
            // A timeline without keys is dropped, so a stored one has at least one key.
            if (!timeline.times.empty()) clip->iks.push_back(std::move(timeline));
        }
        return true;
    }

    // { skin: { slot: { attachment: [ {time, offset, vertices, curve} ] } } }
    bool readDeformTimelines(AnimationClip* clip, const Value& skins) {
        // Walks skin, slot and attachment names down to the key lists. Each timeline keeps a
        // pointer to its attachment, which stays valid because skins own attachments through
        // unique_ptr and no skin changes after the skins section has been read.
        for (const auto& k : skins.GetObject()) {
            const std::string skinName(k.name.GetString(), k.name.GetStringLength());
            const Skin* skin = data_->findSkin(skinName);
            if (!skin) return fail("deform skin \"" + skinName + "\" not found");
            if (!k.value.IsObject()) return fail("deform skin \"" + skinName + "\" is not an object");
            for (const auto& s : k.value.GetObject()) {
                const std::string slotName(s.name.GetString(), s.name.GetStringLength());
                const int slot = data_->findSlot(slotName);
                if (slot < 0) return fail("slot \"" + slotName + "\" not found");
                if (!s.value.IsObject()) return fail("deform slot \"" + slotName + "\" is not an object");
                for (const auto& t : s.value.GetObject()) {
                    const std::string name(t.name.GetString(), t.name.GetStringLength());
                    // Looks in the named skin alone; there is no fall back to the default skin as
                    // there is on a live skeleton.
                    const Attachment* attachment = skin->find(slot, name);
                    const VertexShape* shape = nullptr;
                    if (attachment && attachment->kind == AttachmentKind::Mesh) {
                        shape = &static_cast<const MeshAttachment*>(attachment)->shape;
                    } else if (attachment && attachment->kind == AttachmentKind::HitBox) {
                        shape = &static_cast<const HitBoxAttachment*>(attachment)->shape;
                    }
                    if (!shape) return fail("deform of \"" + name + "\", which is not a mesh of slot " + slotName);
                    if (!t.value.IsArray()) return fail("deform of \"" + name + "\" is not an array");
                    DeformTimeline timeline;
                    timeline.slot = slot;
                    timeline.attachment = attachment;
                    // Two numbers per vertex, or per bone influence when weighted. A plain shape
                    // of 3 vertices takes 6, and a weighted one whose 3 vertices have 2 bones each
                    // takes 12.
                    const size_t length = deformLength(*shape);
                    for (const Value& key : t.value.GetArray()) {
                        if (!keyTime(key, timeline.times, &clip->duration)) return false;
                        KeyCurve curve;
                        int offset;
                        if (!readCurve(key, &curve) || !integer(key, "offset", 0, &offset)) return false;
                        std::vector<float> values;
                        if (const Value* v = member(key, "vertices")) {
                            if (!floats(*v, "vertices", &values)) return false;
                        }
                        // The negative test comes first because the cast to size_t would turn a
                        // negative offset into a huge number. With length 6, offset 2 and 4 values
                        // just fit, while offset 4 and 4 values would reach 8 and fail.
                        if (offset < 0 || static_cast<size_t>(offset) + values.size() > length) {
                            return fail("deform of \"" + name + "\" runs past its vertices");
                        }
                        // Expands a partial key to full length with zeros, so keys of one timeline
                        // have equal lengths and can be blended entry by entry. With length 6,
                        // offset 2, values 1 and 3 and load scale 0.5, the result is 0, 0, 0.5,
                        // 1.5, 0, 0. A key without "vertices" becomes all zeros.
                        std::vector<float> offsets(length, 0.0f);
                        for (size_t i = 0; i < values.size(); ++i) offsets[size_t(offset) + i] = values[i] * scale_;
                        timeline.offsets.push_back(std::move(offsets));
                        timeline.curves.push_back(curve);
                    }
                    if (!timeline.times.empty()) clip->deforms.push_back(std::move(timeline));
                }
            }
        }
        return true;
    }

    // Reads slots in file order, which is also the setup draw order. The attachment is kept as a
    // name and not checked here, since skins are read later.
    bool readSlots(const Value& doc) {
        const Value* slots;
        if (!section(doc, "slots", true, &slots)) return false;
        if (!slots) return true;
        for (const Value& s : slots->GetArray()) {
            where_ = "slot " + std::to_string(data_->slots.size());
            if (!s.IsObject()) return fail("not an object");
            SlotSetup slot;
            // As with bones, index and position agree; skins use it to pick a slot's map and draw
            // order keys store it.
            slot.index = static_cast<int>(data_->slots.size());
            std::string bone, blend;
            bool additive = false;
            if (!text(s, "name", "", &slot.name) || !text(s, "bone", "", &bone)) return false;
            if (slot.name.empty()) return fail("has no name");
            where_ = "slot \"" + slot.name + "\"";
            slot.bone = data_->findBone(bone);
            if (slot.bone < 0) return fail("bone \"" + bone + "\" not found");
            if (!color(s, "color", &slot.color) || !text(s, "attachment", "", &slot.attachment) ||
                !text(s, "blend", "normal", &blend) || !boolean(s, "additive", false, &additive)) {
                return false;
            }
            // The separate "additive" flag counts only when the blend is normal or absent. A named
            // blend such as "multiply" wins over it.
            if (blend == "normal") slot.blend = additive ? SlotBlend::Additive : SlotBlend::Normal;
            else if (blend == "additive") slot.blend = SlotBlend::Additive;
            else if (blend == "multiply") slot.blend = SlotBlend::Multiply;
            else if (blend == "screen") slot.blend = SlotBlend::Screen;
            else return fail("unknown blend \"" + blend + "\"");
            data_->slots.push_back(slot);
        }
        where_.clear();
        return true;
    }

    bool readSkins(const Value& doc) {
        // Fetched without the section helper because both an object and an array are accepted.
        const Value* skins = member(doc, "skins");
        if (!skins) return true;
        if (skins->IsObject()) {  // 2.x-3.7: { skinName: { slot: { attachment: {...} } } }
            for (const auto& s : skins->GetObject()) {
                if (!readSkin(std::string(s.name.GetString(), s.name.GetStringLength()), s.value)) return false;
            }
        } else if (skins->IsArray()) {  // later exports: [ { name, attachments } ]
            for (const Value& s : skins->GetArray()) {
                if (!s.IsObject()) return fail("a skin is not an object");
                std::string name;
                if (!text(s, "name", "", &name)) return false;
                const Value* attachments;
                if (!section(s, "attachments", false, &attachments)) return false;
                // A skin listed without attachments is still stored, so that looking it up by name
                // succeeds. Being static, the empty object outlives the call that uses it.
                static const Value kEmpty(rapidjson::kObjectType);
                if (!readSkin(name, attachments ? *attachments : kEmpty)) return false;
            }
        } else {
            return fail("\"skins\" is neither an object nor an array");
        }
        // Stays null when no skin has that name. The pointer is taken after all skins are stored,
        // and each skin is its own heap object, so it stays valid when the data moves to the
        // caller.
        data_->defaultSkin = data_->findSkin("default");
        // A linked mesh may name a parent in a skin that appears later in the document, so links
        // wait until this point.
        if (!resolveLinkedMeshes()) return false;
        where_.clear();
        return true;
    }

    // Builds one skin and adds it to the data after all its attachments have been read.
    // Attachments are filed under their JSON key, which is what lookups use; an attachment's own
    // name may differ from it.
    bool readSkin(const std::string& name, const Value& slots) {
        where_ = "skin \"" + name + "\"";
        if (!slots.IsObject()) return fail("not an object");
        auto skin = std::make_unique<Skin>();
        skin->name = name;
        // Makes one map per slot, empty ones included, so a slot index is a valid subscript. This
        // relies on the slots having been read.
        skin->slots.resize(data_->slots.size());
        for (const auto& s : slots.GetObject()) {
            const std::string slotName(s.name.GetString(), s.name.GetStringLength());
            const int slot = data_->findSlot(slotName);
            if (slot < 0) return fail("slot \"" + slotName + "\" not found");
            if (!s.value.IsObject()) return fail("slot \"" + slotName + "\" is not an object");
            for (const auto& a : s.value.GetObject()) {
                const std::string key(a.name.GetString(), a.name.GetStringLength());
                where_ = "skin \"" + name + "\", slot \"" + slotName + "\", attachment \"" + key + "\"";
                std::unique_ptr<Attachment> attachment;
                if (!readAttachment(key, a.value, slot, &attachment)) return false;
                // A skipped attachment kind succeeds with a null result and leaves no entry, so
                // looking it up finds nothing.
                if (attachment) skin->slots[static_cast<size_t>(slot)][key] = std::move(attachment);
            }
        }
        data_->skins.push_back(std::move(skin));
        return true;
    }

    // Null has two meanings here: there is no atlas, which is fine, or the atlas lacks the region,
    // which has recorded an error. Callers tell them apart by testing atlas_ together with the
    // result.
    const AtlasRegion* findRegion(const std::string& path) {
        if (!atlas_) return nullptr;
        const AtlasRegion* region = atlas_->findRegion(path);
        if (!region) fail("region \"" + path + "\" not found in the atlas");
        return region;
    }

    // Creates the attachment for one JSON entry. True with `out` still null means the kind was
    // skipped on purpose; false means an error was recorded. The slot matters only to linked
    // meshes, which search for their parent in the same slot.
    bool readAttachment(const std::string& key, const Value& a, int slot, std::unique_ptr<Attachment>* out) {
        if (!a.IsObject()) return fail("not an object");
        std::string type, name, path;
        // The defaults form a chain: the name falls back to the key and the path to the name. The
        // reads run left to right, so the name is settled before it serves as the path's fallback.
        // An entry "head" with neither looks for region "head".
        if (!text(a, "type", "region", &type) || !text(a, "name", key, &name) || !text(a, "path", name, &path)) {
            return false;
        }
        if (type == "region" || type == "regionsequence") {
            auto quad = std::make_unique<QuadAttachment>();
            quad->name = name;
            quad->path = path;
            // A missing width or height counts as 32 before the load scale is applied, so at scale
            // 0.5 it ends up as 16.
            if (!number(a, "x", 0, &quad->x) || !number(a, "y", 0, &quad->y) ||
                !number(a, "rotation", 0, &quad->rotation) || !number(a, "scaleX", 1, &quad->scaleX) ||
                !number(a, "scaleY", 1, &quad->scaleY) || !number(a, "width", 32, &quad->width) ||
                !number(a, "height", 32, &quad->height) || !color(a, "color", &quad->color)) {
                return false;
            }
            quad->x *= scale_;
            quad->y *= scale_;
            quad->width *= scale_;
            quad->height *= scale_;
            const AtlasRegion* region = findRegion(path);
            // With an atlas present a missing region fails the load; without an atlas the quad is
            // kept and simply has no region.
            if (atlas_ && !region) return false;
            // The region goes in first because the corners depend on its trims, and the size is
            // already scaled by then, so the corners come out in scaled units.
            quad->setRegion(region);
            quad->updateOffsets();
            *out = std::move(quad);
            return true;
        }
        if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
            auto mesh = std::make_unique<MeshAttachment>();
            mesh->name = name;
            mesh->path = path;
            const Value* uvs = member(a, "uvs");
            const Value* vertices = member(a, "vertices");
            const Value* triangles = member(a, "triangles");
            if (!uvs || !vertices || !triangles) return fail("a mesh needs uvs, vertices and triangles");
            if (!floats(*uvs, "uvs", &mesh->regionUVs)) return false;
            // Coordinates come in u, v pairs, and the limit of 65535 vertices keeps each index
            // within an unsigned short.
            if (mesh->regionUVs.size() % 2 != 0 || mesh->regionUVs.size() / 2 > 65535) return fail("bad uvs count");
            const int vertexCount = static_cast<int>(mesh->regionUVs.size() / 2);
            std::vector<float> raw;
            if (!floats(*vertices, "vertices", &raw)) return false;
            // A plain "mesh" can also be weighted, and the length reveals it. With 4 vertices
            // there are 8 uv numbers: 8 vertex numbers mean plain pairs, while weights need at
            // least 1 + 4 numbers per vertex, so 20 or more. The two older type names count as
            // weighted whatever the length.
            const bool weighted = type != "mesh" || raw.size() > mesh->regionUVs.size();
            if (!readShape(raw, vertexCount, weighted, &mesh->shape)) return false;
            std::vector<float> indices;
            // Indices are read as floats by the shared list helper and then checked one by one
            // before being narrowed.
            if (!floats(*triangles, "triangles", &indices)) return false;
            if (indices.size() % 3 != 0) return fail("triangles are not in threes");
            for (float index : indices) {
                // Written as a negated range so that NaN fails too. With 4 vertices 3 is accepted,
                // while 4, -1 and 1.5 are refused, which keeps later lookups through the triangles
                // inside the vertex arrays.
                if (!(index >= 0 && index < vertexCount) || index != std::floor(index)) {
                    return fail("a triangle names a vertex that does not exist");
                }
                mesh->triangles.push_back(static_cast<unsigned short>(index));
            }
            if (!integer(a, "hull", 0, &mesh->hullLength) || !number(a, "width", 0, &mesh->width) ||
                !number(a, "height", 0, &mesh->height) || !color(a, "color", &mesh->color)) {
                return false;
            }
            mesh->width *= scale_;
            mesh->height *= scale_;
            const AtlasRegion* region = findRegion(path);
            if (atlas_ && !region) return false;
            // Needs regionUVs filled in already, since the page coordinates are computed from
            // them.
            mesh->setRegion(region);
            *out = std::move(mesh);
            return true;
        }
        if (type == "boundingbox") {
            auto box = std::make_unique<HitBoxAttachment>();
            box->name = name;
            const Value* vertices = member(a, "vertices");
            if (!vertices) return fail("a bounding box needs vertices");
            std::vector<float> raw;
            if (!floats(*vertices, "vertices", &raw)) return false;
            // Without a "vertexCount" the numbers are taken as plain pairs: 8 numbers make 4
            // vertices.
            int vertexCount = static_cast<int>(raw.size() / 2);
            if (!integer(a, "vertexCount", vertexCount, &vertexCount)) return false;
            if (vertexCount < 0 || vertexCount > 65535) return fail("bad vertexCount");
            // A count that does not match plain pairs marks the shape as weighted. With
            // vertexCount 4, 8 numbers are plain and 20 are weighted, one bone per vertex.
            const bool weighted = raw.size() != static_cast<size_t>(vertexCount) * 2;
            if (!readShape(raw, vertexCount, weighted, &box->shape)) return false;
            *out = std::move(box);
            return true;
        }
        if (type == "linkedmesh") {
            // Shares its parent mesh's shape (resolved once every skin is read), with its own picture.
            auto mesh = std::make_unique<MeshAttachment>();
            mesh->name = name;
            mesh->path = path;
            LinkedMesh link;
            // This raw pointer stays good after the mesh is handed over below, because moving a
            // unique_ptr does not move the object it owns.
            link.mesh = mesh.get();
            link.slot = slot;
            // Saves the place in the document, so an error found while resolving still names this
            // attachment and not the last one read.
            link.where = where_;
            if (!text(a, "parent", "", &link.parent) || !text(a, "skin", "default", &link.skin) ||
                !color(a, "color", &mesh->color) || !number(a, "width", 0, &mesh->width) ||
                !number(a, "height", 0, &mesh->height)) {
                return false;
            }
            if (link.parent.empty()) return fail("a linked mesh needs a parent");
            mesh->width *= scale_;
            mesh->height *= scale_;
            // Stores the region without computing coordinates, because regionUVs is still empty.
            // Resolving copies it from the parent and then calls setRegion with this region.
            mesh->region = findRegion(path);
            if (atlas_ && !mesh->region) return false;
            linkedMeshes_.push_back(link);
            *out = std::move(mesh);
            return true;
        }
        if (type == "path" || type == "point" || type == "clipping") {
            // insert reports whether the kind was new, which limits the log to one line per kind
            // in each document.
            if (skipped_.insert(type).second) {
                logInfo(kTag, "\"%s\" attachments are not drawn; skipped (first: %s)", type.c_str(), where_.c_str());
            }
            return true;
        }
        return fail("unknown attachment type \"" + type + "\"");
    }

    // Vertices as pairs, or weighted: per vertex a bone count, then per bone
    // (bone index, x, y, weight).
    bool readShape(const std::vector<float>& raw, int vertexCount, bool weighted, VertexShape* shape) {
        // Fills the shape from a flat number list, checking that the list is used up exactly.
        // Bones must be loaded, as weighted vertices refer to them by index.
        shape->vertexCount = vertexCount;
        if (!weighted) {
            // A plain shape needs exactly two numbers per vertex, so 4 vertices with 7 or 9
            // numbers fail.
            if (raw.size() != static_cast<size_t>(vertexCount) * 2) return fail("vertices do not match the uvs");
            shape->vertices = raw;
            for (float& v : shape->vertices) v *= scale_;
            return true;
        }
        const int boneCount = static_cast<int>(data_->bones.size());
        size_t i = 0;
        for (int vertex = 0; vertex < vertexCount; ++vertex) {
            if (i >= raw.size()) return fail("weighted vertices end early");
            const float countValue = raw[i++];
            // A vertex needs at least one bone and cannot have more than the skeleton holds. NaN
            // fails the range as well, and the check comes before the conversion to int.
            if (!(countValue >= 1 && countValue <= boneCount)) return fail("bad bone count in weighted vertices");
            const int count = static_cast<int>(countValue);
            // Comparing with what is left, not adding to i, avoids overflow; i is at most the
            // list's size here, so the subtraction cannot wrap.
            if (raw.size() - i < static_cast<size_t>(count) * 4) return fail("weighted vertices end early");
            // Splits the list in two. With scale 1, the vertex 2, 0, 10, 0, 0.5, 3, 4, 0, 0.5 adds
            // 2, 0, 3 to bones and 10, 0, 0.5, 4, 0, 0.5 to vertices: two influences, from bones 0
            // and 3.
            shape->bones.push_back(count);
            for (int b = 0; b < count; ++b, i += 4) {
                const float bone = raw[i];
                if (!(bone >= 0 && bone < boneCount)) return fail("weighted vertex names a bone that does not exist");
                shape->bones.push_back(static_cast<int>(bone));
                shape->vertices.push_back(raw[i + 1] * scale_);
                shape->vertices.push_back(raw[i + 2] * scale_);
                // The weight is a share, not a distance, so the load scale leaves it alone.
                shape->vertices.push_back(raw[i + 3]);
            }
        }
        // Leftover numbers mean that the vertex count and the list disagree, so the shape is
        // refused rather than cut short.
        if (i != raw.size()) return fail("weighted vertices do not match the uvs");
        return true;
    }

    // Stores each event with its default values. Keys in animations copy these for whatever they
    // leave out, so events are read before animations.
    bool readEvents(const Value& doc) {
        const Value* events;
        if (!section(doc, "events", false, &events)) return false;
        if (!events) return true;
        for (const auto& e : events->GetObject()) {
            EventSetup event;
            event.name.assign(e.name.GetString(), e.name.GetStringLength());
            where_ = "event \"" + event.name + "\"";
            if (!e.value.IsObject()) return fail("not an object");
            if (!integer(e.value, "int", 0, &event.intValue) || !number(e.value, "float", 0, &event.floatValue) ||
                !text(e.value, "string", "", &event.stringValue)) {
                return false;
            }
            data_->events.push_back(event);
        }
        where_.clear();
        return true;
    }

    // Fills in the easing that leaves a key. It accepts a word, an array of four control values,
    // or a number with the other three in keys of their own.
    bool readCurve(const Value& key, KeyCurve* curve) {
        const Value* c = member(key, "curve");
        // An absent curve leaves the caller's fresh value in place, which is linear.
        if (!c) return true;
        if (c->IsString()) {
            const std::string kind = c->GetString();
            if (kind == "stepped") curve->type = KeyCurve::Stepped;
            else if (kind == "linear") curve->type = KeyCurve::Linear;
            else return fail("unknown curve \"" + kind + "\"");
            return true;
        }
        if (c->IsArray()) {
            if (c->Size() != 4) return fail("a curve needs four numbers");
            float p[4];
            for (rapidjson::SizeType i = 0; i < 4; ++i) {
                if (!(*c)[i].IsNumber()) return fail("a curve needs four numbers");
                p[i] = static_cast<float>((*c)[i].GetDouble());
            }
            *curve = KeyCurve{KeyCurve::Bezier, p[0], p[1], p[2], p[3]};
            // Sampling follows the assignment, because the samples are computed from the control
            // points just stored.
            curve->sample();
            return true;
        }
        if (c->IsNumber()) {  // later form: curve = cx1, then c2, c3, c4
            curve->type = KeyCurve::Bezier;
            curve->cx1 = static_cast<float>(c->GetDouble());
            // Control values left out fall back to 0, 1 and 1 for cy1, cx2 and cy2, so a lone
            // "curve" of 0.25 gives control points (0.25, 0) and (1, 1).
            if (!number(key, "c2", 0, &curve->cy1) || !number(key, "c3", 1, &curve->cx2) ||
                !number(key, "c4", 1, &curve->cy2))
                return false;
            curve->sample();  // once here, not on every frame
            return true;
        }
        return fail("\"curve\" is not a curve");
    }

    // Reads a key's time and checks keys come in order.
    bool keyTime(const Value& key, std::vector<float>& times, float* duration) {
        // Adds the key's time to the list and stretches the clip's duration to cover it. Callers
        // run this first for each key, so it also guards their later member reads against a key
        // that is not an object.
        if (!key.IsObject()) return fail("a key is not an object");
        float time;
        if (!number(key, "time", 0, &time)) return false;
        if (time < 0) return fail("a key has a negative time");
        // Equal times pass; only a step back fails. An absent time counts as 0, so it is accepted
        // as long as no earlier key lies after 0.
        if (!times.empty() && time < times.back()) return fail("keys are out of time order");
        times.push_back(time);
        *duration = std::max(*duration, time);
        return true;
    }

    // Makes one timeline per bone property. Each key adds a time, a curve and one value for
    // rotation or two for the other properties, so key i of a two-value timeline starts at
    // values[2 * i].
    bool readBoneTimelines(AnimationClip* clip, const Value& bones) {
        for (const auto& b : bones.GetObject()) {
            const std::string boneName(b.name.GetString(), b.name.GetStringLength());
            const int bone = data_->findBone(boneName);
            if (bone < 0) return fail("bone \"" + boneName + "\" not found");
            if (!b.value.IsObject()) return fail("bone \"" + boneName + "\" is not an object");
            for (const auto& t : b.value.GetObject()) {
                const std::string kind(t.name.GetString(), t.name.GetStringLength());
                BoneTimeline timeline;
                timeline.bone = bone;
                if (kind == "rotate") timeline.property = BoneTimeline::Rotate;
                else if (kind == "translate") timeline.property = BoneTimeline::Translate;
                else if (kind == "scale") timeline.property = BoneTimeline::Scale;
                else if (kind == "shear") timeline.property = BoneTimeline::Shear;
                else {
                    // The prefix keeps bone timeline kinds apart from slot timeline and attachment
                    // kinds in the shared set, so the same word in another role still gets its own
                    // log line.
                    if (skipped_.insert("bone timeline " + kind).second) {
                        logInfo(kTag, "bone timeline \"%s\" not supported; skipped", kind.c_str());
                    }
                    // Skipped before its keys are looked at, so an unsupported timeline does not
                    // lengthen the clip.
                    continue;
                }
                if (!t.value.IsArray()) return fail("timeline \"" + kind + "\" is not an array");
                const size_t keys = t.value.Size();
                timeline.times.reserve(keys);
                timeline.curves.reserve(keys);
                timeline.values.reserve(keys * (timeline.property == BoneTimeline::Rotate ? 1 : 2));
                // A missing scale component means no change in size, hence 1; a missing offset or
                // shear component means 0.
                const float fallback = timeline.property == BoneTimeline::Scale ? 1.0f : 0.0f;
                // Translations are distances and follow the load scale: an x of 10 at scale 0.5 is
                // stored as 5. Scale and shear keys are stored as written.
                const float factor = timeline.property == BoneTimeline::Translate ? scale_ : 1.0f;
                for (const Value& key : t.value.GetArray()) {
                    if (!keyTime(key, timeline.times, &clip->duration)) return false;
                    KeyCurve curve;
                    if (!readCurve(key, &curve)) return false;
                    timeline.curves.push_back(curve);
                    if (timeline.property == BoneTimeline::Rotate) {
                        float angle;
                        if (!number(key, "angle", 0, &angle)) return false;
                        timeline.values.push_back(angle);
                    } else {
                        float x, y;
                        if (!number(key, "x", fallback, &x) || !number(key, "y", fallback, &y)) return false;
                        timeline.values.push_back(x * factor);
                        timeline.values.push_back(y * factor);
                    }
                }
                if (!timeline.times.empty()) clip->bones.push_back(std::move(timeline));
            }
        }
        return true;
    }

    // Reads colour and attachment timelines for each named slot. Attachment keys switch at once
    // and so carry no curve, while colour keys store one each.
    bool readSlotTimelines(AnimationClip* clip, const Value& slots) {
        for (const auto& s : slots.GetObject()) {
            const std::string slotName(s.name.GetString(), s.name.GetStringLength());
            const int slot = data_->findSlot(slotName);
            if (slot < 0) return fail("slot \"" + slotName + "\" not found");
            if (!s.value.IsObject()) return fail("slot \"" + slotName + "\" is not an object");
            for (const auto& t : s.value.GetObject()) {
                const std::string kind(t.name.GetString(), t.name.GetStringLength());
                // Unknown kinds are skipped before the array check, so their contents may have any
                // form.
                if (kind != "attachment" && kind != "color") {
                    if (skipped_.insert("slot timeline " + kind).second) {
                        logInfo(kTag, "slot timeline \"%s\" not supported; skipped", kind.c_str());
                    }
                    continue;
                }
                if (!t.value.IsArray()) return fail("timeline \"" + kind + "\" is not an array");
                if (kind == "attachment") {
                    AttachmentTimeline timeline;
                    timeline.slot = slot;
                    for (const Value& key : t.value.GetArray()) {
                        if (!keyTime(key, timeline.times, &clip->duration)) return false;
                        const Value* name = member(key, "name");
                        if (name && !name->IsNull() && !name->IsString()) return fail("\"name\" is not a string");
                        // The name is stored as text and not checked against the skins, because
                        // which attachment it means depends on the skin in use when it is applied.
                        // An absent or null name is stored as nullopt.
                        if (name && name->IsString()) timeline.names.emplace_back(std::string(name->GetString()));
                        else timeline.names.emplace_back(std::nullopt);
                    }
                    if (!timeline.times.empty()) clip->attachments.push_back(std::move(timeline));
                } else {
                    ColorTimeline timeline;
                    timeline.slot = slot;
                    for (const Value& key : t.value.GetArray()) {
                        if (!keyTime(key, timeline.times, &clip->duration)) return false;
                        KeyCurve curve;
                        Color4F c;
                        // A key without "color" keeps the default of a fresh Color4F, not the
                        // slot's setup colour.
                        if (!readCurve(key, &curve) || !color(key, "color", &c)) return false;
                        timeline.curves.push_back(curve);
                        timeline.colors.push_back(c);
                    }
                    if (!timeline.times.empty()) clip->colors.push_back(std::move(timeline));
                }
            }
        }
        return true;
    }

    // Reads event keys, filling gaps from the event's own defaults. They need not be in time order
    // in the document, so negative times are checked here and the order is made by sorting at the
    // end.
    bool readEventKeys(AnimationClip* clip, const Value& events) {
        std::vector<float> times;
        for (const Value& key : events.GetArray()) {
            if (!key.IsObject()) return fail("an event key is not an object");
            float time;
            if (!number(key, "time", 0, &time)) return false;
            if (time < 0) return fail("an event key has a negative time");
            std::string name;
            if (!text(key, "name", "", &name)) return false;
            const EventSetup* setup = data_->findEvent(name);
            if (!setup) return fail("event \"" + name + "\" not found");
            EventKey e;
            e.time = time;
            // The lookup returns a pointer into the contiguous events vector, so subtracting the
            // start gives the index. Nothing is added to that vector while animations are read.
            e.event = static_cast<int>(setup - data_->events.data());
            // What the key leaves out comes from the event's setup: with a default int of 5, a key
            // without "int" carries 5.
            if (!integer(key, "int", setup->intValue, &e.intValue) ||
                !number(key, "float", setup->floatValue, &e.floatValue) ||
                !text(key, "string", setup->stringValue, &e.stringValue)) {
                return false;
            }
            clip->duration = std::max(clip->duration, time);
            clip->events.push_back(e);
        }
        // The stable sort keeps events with the same time in their file order.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
        return true;
    }

    // Each offset moves one slot that many places from its setup position;
    // the slots not named keep their relative order in the places left.
    bool readDrawOrder(AnimationClip* clip, const Value& keys) {
        // Builds a full slot order for each key. With 4 slots and slot 1 moved by 2, slot 0 is
        // noted as unnamed, slot 1 goes to place 3, and slots 2 and 3 are noted as unnamed.
        // Filling the free places from the back with 3, 2 and 0 gives the order 0, 2, 3, 1.
        const int slotCount = static_cast<int>(data_->slots.size());
        std::vector<float> times;
        for (const Value& key : keys.GetArray()) {
            if (!keyTime(key, times, &clip->duration)) return false;
            DrawOrderKey order;
            order.time = times.back();
            const Value* offsets;
            if (!section(key, "offsets", true, &offsets)) return false;
            // Without "offsets" the order stays empty, which stands for the setup order. An empty
            // array ends up as the same order written out in full.
            if (offsets) {
                // -1 marks a free place; slot indices start at 0, so the two cannot be confused.
                order.order.assign(static_cast<size_t>(slotCount), -1);
                std::vector<int> unchanged;
                int original = 0;
                for (const Value& o : offsets->GetArray()) {
                    if (!o.IsObject()) return fail("a draw order offset is not an object");
                    std::string slotName;
                    int offset;
                    if (!text(o, "slot", "", &slotName) || !integer(o, "offset", 0, &offset)) return false;
                    const int slot = data_->findSlot(slotName);
                    if (slot < 0) return fail("slot \"" + slotName + "\" not found");
                    // After a slot is placed `original` moves past it, so a slot that is listed
                    // twice or out of setup order is caught here. One forward pass is then enough
                    // to collect the slots in between.
                    if (slot < original) return fail("draw order offsets are not in slot order");
                    while (original < slot) unchanged.push_back(original++);
                    const long target = static_cast<long>(original) + offset;
                    // The range is tested before the subscript. With 4 slots, moving slot 3 by 1
                    // gives place 4 and fails, as does a place that an earlier offset has taken.
                    if (target < 0 || target >= slotCount || order.order[static_cast<size_t>(target)] != -1) {
                        return fail("draw order offset puts slot \"" + slotName + "\" out of place");
                    }
                    order.order[static_cast<size_t>(target)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
                // The unnamed slots were gathered in ascending order, so taking them from the end
                // while walking the places backwards keeps that order.
                for (int i = slotCount - 1; i >= 0; --i) {
                    if (order.order[static_cast<size_t>(i)] != -1) continue;
                    if (unchanged.empty()) return fail("draw order offsets overlap");
                    order.order[static_cast<size_t>(i)] = unchanged.back();
                    unchanged.pop_back();
                }
            }
            clip->drawOrder.push_back(std::move(order));
        }
        return true;
    }

    // Reads each clip into a local value and stores it once it is complete. The clip's duration
    // starts at 0 and grows to the latest key time in the timelines that are read.
    bool readAnimations(const Value& doc) {
        const Value* animations;
        if (!section(doc, "animations", false, &animations)) return false;
        if (!animations) return true;
        for (const auto& a : animations->GetObject()) {
            AnimationClip clip;
            clip.name.assign(a.name.GetString(), a.name.GetStringLength());
            where_ = "animation \"" + clip.name + "\"";
            if (!a.value.IsObject()) return fail("not an object");
            const Value *bones, *slots, *events, *drawOrder, *iks, *deform;
            if (!section(a.value, "bones", false, &bones) || !section(a.value, "slots", false, &slots) ||
                !section(a.value, "events", true, &events) || !section(a.value, "ik", false, &iks)) {
                return false;
            }
            // Two names are accepted for the same section. "deform" wins when both are present,
            // and "ffd" is then ignored; the draw order below works the same way with its two
            // spellings.
            if (!section(a.value, member(a.value, "deform") ? "deform" : "ffd", false, &deform)) return false;
            if (!section(a.value, member(a.value, "drawOrder") ? "drawOrder" : "draworder", true, &drawOrder)) {
                return false;
            }
            if (bones && !readBoneTimelines(&clip, *bones)) return false;
            if (slots && !readSlotTimelines(&clip, *slots)) return false;
            if (events && !readEventKeys(&clip, *events)) return false;
            if (drawOrder && !readDrawOrder(&clip, *drawOrder)) return false;
            if (iks && !readIkTimelines(&clip, *iks)) return false;
            if (deform && !readDeformTimelines(&clip, *deform)) return false;
            // These sections are noted and left out, and the rest of the animation still loads.
            for (const char* other : {"transform", "paths", "path"}) {
                if (member(a.value, other) && skipped_.insert(std::string("animation ") + other).second) {
                    logInfo(kTag, "\"%s\" timelines are not supported; skipped (first in %s)", other,
                            where_.c_str());
                }
            }
            data_->animations.push_back(std::move(clip));
        }
        where_.clear();
        return true;
    }

    // Not owned, and may be null.
    const ImageAtlas* atlas_;
    float scale_;
    std::unique_ptr<RigData> data_;
    // The place being read, put in front of the error message. Sections set it as they go and most
    // clear it when they finish.
    std::string where_;
    std::string error_;
    std::set<std::string> skipped_;  // kinds already logged once

    // What is needed to complete a linked mesh later. The skin owns the mesh; this holds a plain
    // pointer to it.
    struct LinkedMesh {
        MeshAttachment* mesh;
        int slot;
        std::string parent, skin, where;
    };
    std::vector<LinkedMesh> linkedMeshes_;

    // Parents may be linked meshes themselves: resolve in passes, each taking
    // the links whose parent is already a full mesh.
    bool resolveLinkedMeshes() {
        // Each pass completes links whose parent is ready and puts off the rest. If A is linked to
        // B and B to the full mesh M, and A comes first, the first pass puts A off and completes
        // B, and the second completes A.
        std::vector<const LinkedMesh*> pending;
        std::set<const Attachment*> unresolved;
        for (const LinkedMesh& link : linkedMeshes_) {
            // Pointers into linkedMeshes_ stay valid because nothing is added to it any more at
            // this stage.
            pending.push_back(&link);
            unresolved.insert(link.mesh);
        }
        while (!pending.empty()) {
            std::vector<const LinkedMesh*> later;
            for (const LinkedMesh* link : pending) {
                where_ = link->where;
                const Skin* skin = data_->findSkin(link->skin);
                if (!skin) return fail("linked mesh skin \"" + link->skin + "\" not found");
                const Attachment* parent = skin->find(link->slot, link->parent);
                if (!parent || parent->kind != AttachmentKind::Mesh) {
                    return fail("linked mesh parent \"" + link->parent + "\" is not a mesh of this slot");
                }
                // The parent is itself an unfinished link whose shape is still empty, so copying
                // from it now would give an empty mesh.
                if (unresolved.count(parent)) {
                    later.push_back(link);
                    continue;
                }
                const auto* source = static_cast<const MeshAttachment*>(parent);
                // Copies geometry by value, so the two meshes are independent afterwards. Name,
                // colour, size and region stay the linked mesh's own.
                link->mesh->shape = source->shape;
                link->mesh->regionUVs = source->regionUVs;
                link->mesh->triangles = source->triangles;
                link->mesh->hullLength = source->hullLength;
                // Runs after regionUVs is copied, mapping the parent's coordinates onto this
                // mesh's own region.
                link->mesh->setRegion(link->mesh->region);
                // Taken out at once, so a link further on in the same pass can already use this
                // mesh as its parent.
                unresolved.erase(link->mesh);
            }
            // A pass that completes nothing would repeat forever. Two meshes that name each other
            // as parent end here, as does a mesh that names itself.
            if (later.size() == pending.size()) return fail("linked meshes name each other in a circle");
            pending.swap(later);
        }
        return true;
    }
};

}  // namespace

namespace {

// `name` names the text in the one log line: the file, or nothing for text in memory.
std::unique_ptr<RigData> readNamedRigJson(const std::string& json, const ImageAtlas* atlas, float scale,
                                          std::string* error, const std::string& name) {
    std::string localError;
    // The reader writes through this pointer without testing it, so a caller that passes null gets
    // a local string, which also feeds the log line.
    if (!error) error = &localError;
    JsonRigReader reader(atlas, scale);
    std::unique_ptr<RigData> data = reader.read(json, error);
    if (!data) {
        // The prefix is added before logging, so the caller's error and the log carry the same
        // text.
        if (!name.empty()) *error = name + ": " + *error;
        logWarn(kTag, "skeleton JSON not read: %s", error->c_str());
    }
    return data;
}

}  // namespace

std::unique_ptr<RigData> readRigJson(const std::string& json, const ImageAtlas* atlas, float scale,
                                     std::string* error, const std::string& name) {
    return readNamedRigJson(json, atlas, scale, error, name);
}

std::unique_ptr<RigData> readRigFile(const std::string& path, const ImageAtlas* atlas, float scale,
                                     std::string* error) {
    std::string json;
    if (!readSkeletonFile(path, &json)) {
        // A null `error` has not been replaced at this point, so it is tested here. Parse failures
        // are logged by readNamedRigJson, so either kind of failure adds one warning of its own.
        if (error) *error = "cannot read skeleton file " + path;
        logWarn(kTag, "cannot read skeleton file %s", path.c_str());
        return nullptr;
    }
    return readNamedRigJson(json, atlas, scale, error, path);
}

}  // namespace eng::skel
