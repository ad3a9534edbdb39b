/*
 * Holds the live pose of a skeleton and turns it into world matrices and vertices. The constructor
 * builds bones, IK constraints and slots that point into the RigData, which must outlive the rig.
 * updateWorldTransform copies the local rotations into applied_, computes the bone matrices from
 * parent to child, then lets the IK constraints adjust applied_ and recomputes what follows.
 * computeWorldVertices and bounds read those matrices, so they show the pose as of the last
 * updateWorldTransform. Attachments are looked up in the current skin first and then in the
 * default skin.
 */
#include "engine/skeleton/Rig.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace eng::skel {
namespace {
// Multiplying by this turns degrees into radians; dividing by it turns them back.
constexpr float kRadians = 3.14159265358979323846f / 180.0f;
}

// Resets only the local values; the world matrix keeps its old contents until the next
// updateWorldTransform.
void RigBone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

// Applies the inverse of the 2x2 matrix (a b; c d) after removing the translation. A bone scaled
// to zero has no inverse, so a default Vec2 comes back instead of a division by zero.
Vec2 RigBone::worldToLocal(Vec2 world) const {
    const float det = a * d - b * c;
    if (det == 0) return {};
    const float dx = world.x - worldX, dy = world.y - worldY;
    return {(dx * d - dy * b) / det, (dy * a - dx * c) / det};
}

// The x axis in world space is the column (a, c): with a = 0 and c = 2 the rotation is 90 degrees
// and the x scale 2. The scales are lengths, so mirroring does not show in them.
float RigBone::worldRotationX() const { return std::atan2(c, a) / kRadians; }
float RigBone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float RigBone::worldScaleY() const { return std::sqrt(b * b + d * d); }

// The vectors get their full size before any pointer into them is taken. Bones, slots and the draw
// order point at their elements, so resizing one later would leave those pointers dangling.
Rig::Rig(const RigData& data) : data_(&data) {
    bones_.resize(data.bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i].data = &data.bones[i];
        const int parent = data.bones[i].parent;
        bones_[i].parent = parent >= 0 ? &bones_[static_cast<size_t>(parent)] : nullptr;
    }
    iks_.resize(data.ikConstraints.size());
    for (size_t i = 0; i < iks_.size(); ++i) iks_[i].data = &data.ikConstraints[i];
    slots_.resize(data.slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].data = &data.slots[i];
        slots_[i].bone = &bones_[static_cast<size_t>(data.slots[i].bone)];
    }
    setToSetupPose();
}

// Gives the matrix the bone's own axes are multiplied by, as m = (a, b, c, d). The inherit mode
// decides how much of the parent remains in it; the rig's flip and scale stand in where there is
// no parent or only translation is inherited.
void Rig::parentMatrix(const RigBone& bone, float m[4]) const {
    const float sx = (flipX ? -1.0f : 1.0f) * scaleX;
    const float sy = (flipY ? -1.0f : 1.0f) * scaleY;
    const RigBone* p = bone.parent;
    if (!p || bone.data->inherit == BoneInherit::OnlyTranslation) {
        m[0] = sx, m[1] = 0, m[2] = 0, m[3] = sy;
        return;
    }
    float pa = p->a, pb = p->b, pc = p->c, pd = p->d;
    switch (bone.data->inherit) {
        case BoneInherit::Normal:
        case BoneInherit::OnlyTranslation:
            break;
        case BoneInherit::NoRotationOrReflection: {
            // Keeps the parent's size but not its direction. The area divided by the x length
            // gives the height at right angles to x: for (0, -2, 3, 0) the lengths are 3 and 6 / 3
            // = 2. The parent already contains the rig's scale, so only its sign is applied again.
            const float lengthX = std::sqrt(pa * pa + pc * pc);
            const float det = std::fabs(pa * pd - pb * pc);
            const float lengthY = lengthX > 1e-6f ? det / lengthX : 0.0f;
            pa = (sx < 0 ? -1.0f : 1.0f) * lengthX, pb = 0, pc = 0, pd = (sy < 0 ? -1.0f : 1.0f) * lengthY;
            break;
        }
        case BoneInherit::NoScale:
        case BoneInherit::NoScaleOrReflection: {
            // Keeps only the direction of the parent's x axis and builds a unit y axis at right
            // angles to it, so scale and shear drop out. NoScale turns that y axis round when the
            // parent is mirrored. An x axis of almost no length counts as unrotated.
            const float length = std::sqrt(pa * pa + pc * pc);
            const float cosR = length > 1e-6f ? pa / length : 1.0f;
            const float sinR = length > 1e-6f ? pc / length : 0.0f;
            const bool reflected = pa * pd - pb * pc < 0;
            const float keepReflection = bone.data->inherit == BoneInherit::NoScale && reflected ? -1.0f : 1.0f;
            pa = cosR, pc = sinR;
            pb = -sinR * keepReflection, pd = cosR * keepReflection;
            break;
        }
    }
    m[0] = pa, m[1] = pb, m[2] = pc, m[3] = pd;
}

// Recomputes from firstBone to the end. Bones before it must already be current, and applied_ must
// hold a rotation for every bone.
void Rig::computeWorld(size_t firstBone) {
    const float sx = (flipX ? -1.0f : 1.0f) * scaleX;
    const float sy = (flipY ? -1.0f : 1.0f) * scaleY;
    // Bones come parents first, so one pass in order is enough.
    for (size_t i = firstBone; i < bones_.size(); ++i) {
        RigBone& bone = bones_[i];
        const float rotation = applied_[i];
        const float rx = (rotation + bone.shearX) * kRadians;
        // The y axis is 90 degrees ahead of x before shear. With no rotation or shear and scale 1
        // the local matrix is the identity.
        const float ry = (rotation + 90 + bone.shearY) * kRadians;
        const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
        const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
        // The position goes through the parent's full matrix whatever the inherit mode; only the
        // axes below use the reduced one.
        if (const RigBone* p = bone.parent) {
            bone.worldX = p->a * bone.x + p->b * bone.y + p->worldX;
            bone.worldY = p->c * bone.x + p->d * bone.y + p->worldY;
        } else {
            bone.worldX = sx * bone.x + x;
            bone.worldY = sy * bone.y + y;
        }
        float m[4];
        parentMatrix(bone, m);
        bone.a = m[0] * la + m[1] * lc;
        bone.b = m[0] * lb + m[1] * ld;
        bone.c = m[2] * la + m[3] * lc;
        bone.d = m[2] * lb + m[3] * ld;
    }
}

// Must run after the pose changes and before world positions are read. IK works on applied_ and
// not on bone.rotation, so its result does not leak into the pose that later animation blends
// over.
void Rig::updateWorldTransform() {
    applied_.resize(bones_.size());
    for (size_t i = 0; i < bones_.size(); ++i) applied_[i] = bones_[i].rotation;
    computeWorld(0);
    // Constraints are solved in list order, and a later one sees the bones as the earlier ones
    // left them.
    for (const RigIk& ik : iks_) {
        if (ik.mix == 0.0f) continue;
        solveIk(ik);
        // Carries the solved rotations on to the descendants. Starting at the first constrained
        // bone is enough, as children come after their parents.
        computeWorld(static_cast<size_t>(ik.data->bones[0]));
    }
}

// The local rotation that points the bone's x axis along a world direction.
float Rig::localRotationFor(const RigBone& bone, float worldDegrees) const {
    float m[4];
    parentMatrix(bone, m);
    const float det = m[0] * m[3] - m[1] * m[2];
    // A parent flattened to zero area cannot be undone, so the bone keeps its rotation.
    if (det == 0) return bone.rotation;
    const float wx = std::cos(worldDegrees * kRadians), wy = std::sin(worldDegrees * kRadians);
    const float lx = (wx * m[3] - wy * m[1]) / det, ly = (wy * m[0] - wx * m[2]) / det;
    // computeWorld adds shearX to the rotation, so it is taken off here. A negative x scale makes
    // the axis point backwards, hence the half turn below.
    float rotation = std::atan2(ly, lx) / kRadians - bone.shearX;
    if (bone.scaleX < 0) rotation += 180;
    return rotation;
}

namespace {
// Brings an angle into -180 up to but not including 180, so blending takes the shorter way: 350
// becomes -10 and -190 becomes 170. fmod keeps the sign of its input, which is why negative
// remainders are moved up.
float wrap180(float degrees) {
    float r = std::fmod(degrees + 180.0f, 360.0f);
    if (r < 0) r += 360.0f;
    return r - 180.0f;
}
float directionDegrees(float fromX, float fromY, float toX, float toY) {
    return std::atan2(toY - fromY, toX - fromX) / kRadians;
}
}  // namespace

// Needs current world matrices and writes its result into applied_. With two bones it also
// recomputes matrices halfway; the caller has to run computeWorld afterwards to place the last
// rotation.
void Rig::solveIk(const RigIk& ik) {
    const RigBone& target = bones_[static_cast<size_t>(ik.data->target)];
    const float tx = target.worldX, ty = target.worldY;
    const size_t first = static_cast<size_t>(ik.data->bones[0]);
    RigBone& parent = bones_[first];
    if (ik.data->bones.size() == 1) {
        const float wanted = localRotationFor(parent, directionDegrees(parent.worldX, parent.worldY, tx, ty));
        // The difference is wrapped before mixing. From 170 to -170 at mix 0.5 the turn is 20, so
        // the result is 180 and not 0.
        applied_[first] = parent.rotation + wrap180(wanted - parent.rotation) * ik.mix;
        return;
    }
    // Two bones: the triangle parent origin - joint - target, by the law of cosines.
    const size_t second = static_cast<size_t>(ik.data->bones[1]);
    RigBone& child = bones_[second];
    // Lengths are measured between world points, so any scaling of the bones is already in them.
    const Vec2 joint(child.worldX, child.worldY);
    const Vec2 tip = child.localToWorld({child.data->length, 0});
    const float upper = Vec2(joint.x - parent.worldX, joint.y - parent.worldY).length();
    const float lower = (tip - joint).length();
    // With the joint on the parent's origin, turning the parent cannot move it, so both rotations
    // stay as they are.
    if (upper < 1e-4f) return;
    const float reach = Vec2(tx - parent.worldX, ty - parent.worldY).length();
    // Limits the distance to what the two bones can span. With lengths 3 and 4 a target 10 away is
    // treated as 7 away, and the limb lies straight towards it.
    const float d = std::clamp(reach, std::fabs(upper - lower), upper + lower);
    // Lengths 3 and 4 with the target at 5 give (9 + 25 - 16) / 30 = 0.6, an opening of about 53
    // degrees between the upper bone and the target line.
    float cosine = d > 1e-4f ? (upper * upper + d * d - lower * lower) / (2 * upper * d) : 1.0f;
    // Rounding can push the cosine just past 1, and acos would then return NaN.
    cosine = std::clamp(cosine, -1.0f, 1.0f);
    const float opening = std::acos(cosine) / kRadians;
    const float bend = ik.bendPositive ? 1.0f : -1.0f;
    // Bending counter-clockwise at the joint puts the joint clockwise of the target line.
    const float upperDirection = directionDegrees(parent.worldX, parent.worldY, tx, ty) - bend * opening;
    // The joint need not lie on the parent's x axis.
    const float jointOffset = directionDegrees(parent.worldX, parent.worldY, joint.x, joint.y) - parent.worldRotationX();
    // upperDirection is where the joint should lie, while the rotation steers the x axis, so the
    // angle between the two is subtracted.
    const float wantedParent = localRotationFor(parent, upperDirection - jointOffset);
    applied_[first] = parent.rotation + wrap180(wantedParent - parent.rotation) * ik.mix;
    // Moves the joint to its new place before the child is aimed from it. With a partial mix the
    // child thus aims from where the joint really ended up.
    computeWorld(first);
    const float wantedChild = localRotationFor(child, directionDegrees(child.worldX, child.worldY, tx, ty));
    applied_[second] = child.rotation + wrap180(wantedChild - child.rotation) * ik.mix;
}

RigIk* Rig::findIk(const std::string& name) {
    const int index = data_->findIk(name);
    return index < 0 ? nullptr : &iks_[static_cast<size_t>(index)];
}

void Rig::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

// Also resets the mix and bend direction of the IK constraints.
void Rig::setBonesToSetupPose() {
    for (RigBone& bone : bones_) bone.setToSetupPose();
    for (RigIk& ik : iks_) {
        ik.mix = ik.data->mix;
        ik.bendPositive = ik.data->bendPositive;
    }
}

// Rebuilds the draw order in setup order. Attachments are looked up through the current skin, so
// the result depends on the skin set before the call.
void Rig::setSlotsToSetupPose() {
    drawOrder_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        RigSlot& slot = slots_[i];
        slot.color = slot.data->color;
        slot.setAttachment(slot.data->attachment.empty() ? nullptr
                                                         : getAttachment(static_cast<int>(i), slot.data->attachment));
        drawOrder_.push_back(&slot);
    }
}

RigBone* Rig::findBone(const std::string& name) {
    const int index = data_->findBone(name);
    return index < 0 ? nullptr : &bones_[static_cast<size_t>(index)];
}

RigSlot* Rig::findSlot(const std::string& name) {
    const int index = data_->findSlot(name);
    return index < 0 ? nullptr : &slots_[static_cast<size_t>(index)];
}

// An empty name or "default" removes the skin, leaving lookups to the default one. An unknown name
// returns false and keeps the current skin.
bool Rig::setSkin(const std::string& name) {
    if (name.empty() || name == "default") {
        setSkin(nullptr);
        return true;
    }
    const Skin* skin = data_->findSkin(name);
    if (!skin) return false;
    setSkin(skin);
    return true;
}

// Passing null changes only later lookups; slots keep what they show until something sets them
// again.
void Rig::setSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            RigSlot& slot = slots_[i];
            const int index = static_cast<int>(i);
            // Coming from another skin, a slot is switched only if it now shows one of that skin's
            // attachments, and to the one of the same name. Slots without a match in the new skin
            // keep the old attachment.
            if (skin_) {
                if (!slot.attachment) continue;
                // Which of the old skin's attachments this slot shows, by name.
                for (const auto& entry : skin_->slots[i]) {
                    if (entry.second.get() != slot.attachment) continue;
                    if (const Attachment* replacement = skin->find(index, entry.first)) slot.setAttachment(replacement);
                    break;
                }
            } else if (!slot.data->attachment.empty()) {
                // With no skin before, a slot named in the setup pose takes the new skin's version
                // of that attachment, even if it was showing something else.
                if (const Attachment* a = skin->find(index, slot.data->attachment)) slot.setAttachment(a);
            }
        }
    }
    // Set last, because the loop above still reads the old skin.
    skin_ = skin;
}

const Attachment* Rig::getAttachment(int slot, const std::string& name) const {
    if (skin_) {
        if (const Attachment* a = skin_->find(slot, name)) return a;
    }
    return data_->defaultSkin ? data_->defaultSkin->find(slot, name) : nullptr;
}

const Attachment* Rig::getAttachment(const std::string& slot, const std::string& name) const {
    return getAttachment(data_->findSlot(slot), name);
}

// An empty name hides the slot and succeeds. An unknown slot or attachment returns false and
// changes nothing.
bool Rig::setAttachment(const std::string& slotName, const std::string& name) {
    const int index = data_->findSlot(slotName);
    if (index < 0) return false;
    RigSlot& slot = slots_[static_cast<size_t>(index)];
    if (name.empty()) {
        slot.setAttachment(nullptr);
        return true;
    }
    const Attachment* attachment = getAttachment(index, name);
    if (!attachment) return false;
    slot.setAttachment(attachment);
    return true;
}

// Weighted shapes store x, y and weight per bone influence, but a deform has only x and y: 12
// stored floats need 8 deform values.
size_t deformLength(const VertexShape& shape) {
    return shape.isWeighted() ? shape.vertices.size() / 3 * 2 : shape.vertices.size();
}

void computeShapeVertices(const VertexShape& shape, const RigSlot& slot, const std::vector<RigBone>& bones,
                          float* out, const Attachment* attachment) {
    const float* deform = nullptr;
    // The slot's deform counts only when it was made for this very attachment and has the right
    // length; otherwise the plain shape is used. out needs room for two floats per vertex.
    if (attachment && slot.deformed == attachment && slot.deform.size() == deformLength(shape)) {
        deform = slot.deform.data();
    }
    if (!shape.isWeighted()) {
        for (int i = 0; i < shape.vertexCount; ++i) {
            float lx = shape.vertices[i * 2], ly = shape.vertices[i * 2 + 1];
            if (deform) lx += deform[i * 2], ly += deform[i * 2 + 1];
            const Vec2 p = slot.bone->localToWorld({lx, ly});
            out[i * 2] = p.x;
            out[i * 2 + 1] = p.y;
        }
        return;
    }
    // Three cursors walk together: b over the bone list, v over x, y and weight, f over the
    // deform. The list {2, 0, 3, 1, 3} means bones 0 and 3 for the first vertex and bone 3 alone
    // for the second.
    size_t b = 0, v = 0, f = 0;
    for (int i = 0; i < shape.vertexCount; ++i) {
        const int count = shape.bones[b++];
        float wx = 0, wy = 0;
        for (int j = 0; j < count; ++j, v += 3, f += 2) {
            const RigBone& bone = bones[static_cast<size_t>(shape.bones[b++])];
            float lx = shape.vertices[v], ly = shape.vertices[v + 1];
            if (deform) lx += deform[f], ly += deform[f + 1];
            const Vec2 p = bone.localToWorld({lx, ly});
            // The weights are used as stored, not normalised, so a sum other than 1 would pull the
            // vertex towards or away from the origin.
            wx += p.x * shape.vertices[v + 2];
            wy += p.y * shape.vertices[v + 2];
        }
        out[i * 2] = wx;
        out[i * 2 + 1] = wy;
    }
}

// Returns the number of vertices and resizes xy to twice that. A slot without an attachment gives
// 0 and leaves xy as it was, so callers must go by the count.
int Rig::computeWorldVertices(const RigSlot& slot, std::vector<float>* xy) const {
    const Attachment* attachment = slot.attachment;
    if (!attachment) return 0;
    switch (attachment->kind) {
        case AttachmentKind::Quad: {
            const auto* quad = static_cast<const QuadAttachment*>(attachment);
            xy->resize(8);
            for (int i = 0; i < 8; i += 2) {
                const Vec2 p = slot.bone->localToWorld({quad->offsets[i], quad->offsets[i + 1]});
                (*xy)[static_cast<size_t>(i)] = p.x;
                (*xy)[static_cast<size_t>(i) + 1] = p.y;
            }
            return 4;
        }
        case AttachmentKind::Mesh: {
            const auto& shape = static_cast<const MeshAttachment*>(attachment)->shape;
            xy->resize(static_cast<size_t>(shape.vertexCount) * 2);
            computeShapeVertices(shape, slot, bones_, xy->data(), attachment);
            return shape.vertexCount;
        }
        case AttachmentKind::HitBox: {
            const auto& shape = static_cast<const HitBoxAttachment*>(attachment)->shape;
            xy->resize(static_cast<size_t>(shape.vertexCount) * 2);
            computeShapeVertices(shape, slot, bones_, xy->data(), attachment);
            return shape.vertexCount;
        }
    }
    return 0;
}

// Covers the attachments in the draw order except hit boxes. Slot colour is not looked at, so
// fully transparent pictures count too.
Rect Rig::bounds() const {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    std::vector<float> xy;
    for (const RigSlot* slot : drawOrder_) {
        if (!slot->attachment || slot->attachment->kind == AttachmentKind::HitBox) continue;
        const int count = computeWorldVertices(*slot, &xy);
        for (int i = 0; i < count; ++i) {
            minX = std::min(minX, xy[static_cast<size_t>(i) * 2]);
            maxX = std::max(maxX, xy[static_cast<size_t>(i) * 2]);
            minY = std::min(minY, xy[static_cast<size_t>(i) * 2 + 1]);
            maxY = std::max(maxY, xy[static_cast<size_t>(i) * 2 + 1]);
        }
    }
    // The extremes still hold their starting values when no vertex was seen, which leaves the
    // minimum above the maximum.
    if (minX > maxX) return Rect::Zero;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace eng::skel
