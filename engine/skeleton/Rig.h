#pragma once
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/skeleton/RigData.h"

namespace eng::skel {

class Rig;

// A bone of a live skeleton: its local pose (what animations set) and its
// world transform in skeleton space (what updateWorldTransform computes):
//   world point = (a*x + b*y + worldX, c*x + d*y + worldY).
struct RigBone {
    const BoneSetup* data = nullptr;
    RigBone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void setToSetupPose();
    Vec2 localToWorld(Vec2 local) const { return {a * local.x + b * local.y + worldX, c * local.x + d * local.y + worldY}; }
    Vec2 worldToLocal(Vec2 world) const;
    float worldRotationX() const;  // degrees, counter-clockwise
    float worldScaleX() const;
    float worldScaleY() const;
};

struct RigSlot {
    const SlotSetup* data = nullptr;
    RigBone* bone = nullptr;
    Color4F color;
    const Attachment* attachment = nullptr;
    // Vertex offsets keyed by a deform timeline; used only while `deformed`
    // is the attachment shown.
    std::vector<float> deform;
    const Attachment* deformed = nullptr;

    // Shows another attachment, dropping the old one's deform.
    void setAttachment(const Attachment* shown) {
        if (shown == attachment) return;
        attachment = shown;
        deform.clear();
        deformed = nullptr;
    }
};

// An inverse-kinematics constraint's live values (animations key them).
struct RigIk {
    const IkSetup* data = nullptr;
    float mix = 1;
    bool bendPositive = true;
};

// One live instance of shared skeleton data. The data must outlive it.
class Rig {
public:
    explicit Rig(const RigData& data);
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    const RigData& data() const { return *data_; }

    // Computes every bone's world transform from the local poses, parents
    // first, then turns the chains of the IK constraints towards their targets
    // (in the world transforms only: local poses stay as animated).
    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();  // colours, setup attachments and draw order

    RigBone* findBone(const std::string& name);
    RigSlot* findSlot(const std::string& name);
    std::vector<RigBone>& bones() { return bones_; }
    const std::vector<RigBone>& bones() const { return bones_; }
    std::vector<RigSlot>& slots() { return slots_; }
    const std::vector<RigSlot>& slots() const { return slots_; }
    RigBone* rootBone() { return bones_.empty() ? nullptr : &bones_[0]; }
    std::vector<RigIk>& iks() { return iks_; }
    RigIk* findIk(const std::string& name);
    // Back to front.
    std::vector<RigSlot*>& drawOrder() { return drawOrder_; }
    const std::vector<RigSlot*>& drawOrder() const { return drawOrder_; }

    // Switches skin: slots showing one of the old skin's attachments show the
    // new skin's attachment of that name (when it has one); with no old skin,
    // slots take the new skin's attachment of their setup name. An empty name
    // or null goes back to the default skin only. False when the name is unknown.
    bool setSkin(const std::string& name);
    void setSkin(const Skin* skin);
    const Skin* skin() const { return skin_; }

    // The current skin's attachment, else the default skin's; null when neither has it.
    const Attachment* getAttachment(int slot, const std::string& name) const;
    const Attachment* getAttachment(const std::string& slot, const std::string& name) const;
    // An empty name clears the slot. False when the slot or attachment is unknown.
    bool setAttachment(const std::string& slot, const std::string& name);

    // Skeleton-space corners of what a slot shows: 4 points for a quad, one
    // per vertex for a mesh or hit box. Returns the point count (0: nothing).
    int computeWorldVertices(const RigSlot& slot, std::vector<float>* xy) const;
    // The box around every drawn quad and mesh, in skeleton space (zero when nothing shows).
    Rect bounds() const;

    // Placement of the root in skeleton space; flips mirror the whole skeleton.
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    bool flipX = false, flipY = false;
    Color4F color;

private:
    void computeWorld(size_t firstBone);
    void parentMatrix(const RigBone& bone, float m[4]) const;  // what the bone takes from its parent
    float localRotationFor(const RigBone& bone, float worldDegrees) const;
    void solveIk(const RigIk& ik);

    const RigData* data_;
    std::vector<RigBone> bones_;
    std::vector<RigIk> iks_;
    std::vector<float> applied_;  // rotation each bone is drawn with (IK may turn it)
    std::vector<RigSlot> slots_;
    std::vector<RigSlot*> drawOrder_;
    const Skin* skin_ = nullptr;
};

// Fills `out` with a shape's skeleton-space points (x, y pairs), with the
// slot's deform offsets when they belong to `attachment`.
void computeShapeVertices(const VertexShape& shape, const RigSlot& slot, const std::vector<RigBone>& bones,
                          float* out, const Attachment* attachment = nullptr);
// How many deform numbers a shape takes: two per vertex, or per bone influence.
size_t deformLength(const VertexShape& shape);

}  // namespace eng::skel
