#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/skeleton/ImageAtlas.h"

// The parsed, shared, read-only side of a skeleton: its bones, slots, skins,
// events and animations as the skeleton JSON describes them. Rotations are in
// degrees, counter-clockwise; y grows upwards.
namespace eng::skel {

// How a bone takes its parent's transform.
enum class BoneInherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

struct BoneSetup {
    std::string name;
    int index = 0;
    int parent = -1;  // index of an earlier bone, -1 for a root
    float length = 0;
    float x = 0, y = 0;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;
    BoneInherit inherit = BoneInherit::Normal;
};

// Blending of a slot's pictures; textures are premultiplied when drawn.
enum class SlotBlend { Normal, Additive, Multiply, Screen };

struct SlotSetup {
    std::string name;
    int index = 0;
    int bone = 0;
    Color4F color;
    std::string attachment;  // empty: none at setup
    SlotBlend blend = SlotBlend::Normal;
};

enum class AttachmentKind { Quad, Mesh, HitBox };

struct Attachment {
    virtual ~Attachment() = default;
    AttachmentKind kind = AttachmentKind::Quad;
    std::string name;

protected:
    explicit Attachment(AttachmentKind k) : kind(k) {}
};

// Corner order of a quad's positions and texture coordinates.
enum QuadCorner { kBottomLeft = 0, kTopLeft = 1, kTopRight = 2, kBottomRight = 3 };

// A rectangular picture placed on a bone (the "region" attachment).
struct QuadAttachment : Attachment {
    QuadAttachment() : Attachment(AttachmentKind::Quad) {}
    std::string path;  // region name in the atlas
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float width = 0, height = 0;
    Color4F color;
    const AtlasRegion* region = nullptr;  // null: draws nothing
    float offsets[8] = {};  // corners in bone space, by QuadCorner
    float uvs[8] = {};

    // Takes the region's texture coordinates and trims; call updateOffsets after.
    void setRegion(const AtlasRegion* atlasRegion);
    // Recomputes the corners from x, y, rotation, scale, size and the region's trims.
    void updateOffsets();
};

// Vertices either in the slot bone's space (x, y pairs) or weighted over
// several bones: for each vertex, a bone count n, then n bone indices in
// `bones` and n (x, y, weight) triples in `vertices`.
struct VertexShape {
    std::vector<int> bones;       // empty when unweighted
    std::vector<float> vertices;
    int vertexCount = 0;
    bool isWeighted() const { return !bones.empty(); }
};

// A textured triangle mesh ("mesh", and the older "skinnedmesh"/"weightedmesh").
struct MeshAttachment : Attachment {
    MeshAttachment() : Attachment(AttachmentKind::Mesh) {}
    std::string path;
    Color4F color;
    VertexShape shape;
    std::vector<float> regionUVs;  // 0..1 over the region
    std::vector<float> uvs;        // in the page, computed from the region
    std::vector<unsigned short> triangles;
    int hullLength = 0;
    float width = 0, height = 0;
    const AtlasRegion* region = nullptr;

    void setRegion(const AtlasRegion* atlasRegion);  // recomputes uvs
};

// A polygon used for hit tests; never drawn.
struct HitBoxAttachment : Attachment {
    HitBoxAttachment() : Attachment(AttachmentKind::HitBox) {}
    VertexShape shape;
};

struct Skin {
    std::string name;
    // One map per slot: attachment name -> attachment.
    std::vector<std::map<std::string, std::unique_ptr<Attachment>>> slots;
    const Attachment* find(int slot, const std::string& attachmentName) const;
};

// Turns one bone, or a parent and child, so the chain's end reaches the target bone.
struct IkSetup {
    std::string name;
    int order = 0;
    std::vector<int> bones;  // one bone, or a parent and its child
    int target = 0;
    float mix = 1;            // 0: pose as animated, 1: fully solved
    bool bendPositive = true;  // a two-bone chain bends counter-clockwise at its joint
};

struct EventSetup {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// How a value moves from one key to the next.
struct KeyCurve {
    enum Type { Linear, Stepped, Bezier };
    static constexpr int kSegments = 10;
    Type type = Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    // A Bezier's x at parameters 1/10 .. 9/10, made once by sample() when the
    // file is read: applying interpolates between the two around t and
    // refines that with a few Newton steps, instead of bisecting the whole
    // curve every frame. Unsampled, apply() bisects.
    bool sampled = false;
    std::array<float, kSegments - 1> samples{};

    void sample();
    // The eased fraction for a linear fraction t in 0..1.
    float apply(float t) const;
};

// Keys for one bone property; one value (rotate: degrees) or two (x, y) per key.
struct BoneTimeline {
    enum Property { Rotate, Translate, Scale, Shear };
    Property property = Rotate;
    int bone = 0;
    std::vector<float> times;
    std::vector<float> values;  // 1 or 2 per key
    std::vector<KeyCurve> curves;  // the curve leaving each key
};

struct ColorTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<Color4F> colors;
    std::vector<KeyCurve> curves;
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<std::optional<std::string>> names;  // nullopt: the slot shows nothing
};

struct IkTimeline {
    int constraint = 0;  // index in RigData::ikConstraints
    std::vector<float> times;
    std::vector<float> mixes;
    std::vector<bool> bendPositive;
    std::vector<KeyCurve> curves;
};

// Offsets added to a mesh's (or hit box's) vertices, keyed over time. For a
// weighted shape there is one (x, y) offset per bone influence.
struct DeformTimeline {
    int slot = 0;
    const Attachment* attachment = nullptr;  // applies only while the slot shows it
    std::vector<float> times;
    std::vector<std::vector<float>> offsets;
    std::vector<KeyCurve> curves;
};

struct EventKey {
    float time = 0;
    int event = 0;  // index in RigData::events
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct DrawOrderKey {
    float time = 0;
    std::vector<int> order;  // slot indices back to front; empty: setup order
};

struct AnimationClip {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<ColorTimeline> colors;
    std::vector<AttachmentTimeline> attachments;
    std::vector<IkTimeline> iks;
    std::vector<DeformTimeline> deforms;
    std::vector<EventKey> events;  // sorted by time
    std::vector<DrawOrderKey> drawOrder;
};

struct RigData {
    std::string hash;
    std::string version;
    float width = 0, height = 0;
    std::vector<BoneSetup> bones;
    std::vector<SlotSetup> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<EventSetup> events;
    std::vector<AnimationClip> animations;
    std::vector<IkSetup> ikConstraints;  // in solving order

    int findBone(const std::string& name) const;  // index or -1
    int findSlot(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const EventSetup* findEvent(const std::string& name) const;
    const AnimationClip* findAnimation(const std::string& name) const;
    int findIk(const std::string& name) const;  // index or -1
};

}  // namespace eng::skel
