#include "engine/skeleton/Rig.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace eng::skel {
namespace {
constexpr float kRadians = 3.14159265358979323846f / 180.0f;
}

void RigBone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

Vec2 RigBone::worldToLocal(Vec2 world) const {
    const float det = a * d - b * c;
    if (det == 0) return {};
    const float dx = world.x - worldX, dy = world.y - worldY;
    return {(dx * d - dy * b) / det, (dy * a - dx * c) / det};
}

float RigBone::worldRotationX() const { return std::atan2(c, a) / kRadians; }
float RigBone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float RigBone::worldScaleY() const { return std::sqrt(b * b + d * d); }

Rig::Rig(const RigData& data) : data_(&data) {
    bones_.resize(data.bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i].data = &data.bones[i];
        const int parent = data.bones[i].parent;
        bones_[i].parent = parent >= 0 ? &bones_[static_cast<size_t>(parent)] : nullptr;
    }
    slots_.resize(data.slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].data = &data.slots[i];
        slots_[i].bone = &bones_[static_cast<size_t>(data.slots[i].bone)];
    }
    setToSetupPose();
}

void Rig::updateWorldTransform() {
    const float sx = (flipX ? -1.0f : 1.0f) * scaleX;
    const float sy = (flipY ? -1.0f : 1.0f) * scaleY;
    // Bones come parents first, so one pass in order is enough.
    for (RigBone& bone : bones_) {
        const float rx = (bone.rotation + bone.shearX) * kRadians;
        const float ry = (bone.rotation + 90 + bone.shearY) * kRadians;
        const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
        const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
        const RigBone* p = bone.parent;
        if (!p) {
            bone.a = sx * la;
            bone.b = sx * lb;
            bone.c = sy * lc;
            bone.d = sy * ld;
            bone.worldX = sx * bone.x + x;
            bone.worldY = sy * bone.y + y;
            continue;
        }
        bone.worldX = p->a * bone.x + p->b * bone.y + p->worldX;
        bone.worldY = p->c * bone.x + p->d * bone.y + p->worldY;
        // The part of the parent's transform this bone takes on.
        float pa = p->a, pb = p->b, pc = p->c, pd = p->d;
        switch (bone.data->inherit) {
            case BoneInherit::Normal:
                break;
            case BoneInherit::OnlyTranslation:
                pa = sx, pb = 0, pc = 0, pd = sy;
                break;
            case BoneInherit::NoRotationOrReflection: {
                const float scaleX = std::sqrt(pa * pa + pc * pc);
                const float det = std::fabs(pa * pd - pb * pc);
                const float scaleY = scaleX > 1e-6f ? det / scaleX : 0.0f;
                pa = (sx < 0 ? -1.0f : 1.0f) * scaleX, pb = 0, pc = 0, pd = (sy < 0 ? -1.0f : 1.0f) * scaleY;
                break;
            }
            case BoneInherit::NoScale:
            case BoneInherit::NoScaleOrReflection: {
                const float length = std::sqrt(pa * pa + pc * pc);
                const float cosR = length > 1e-6f ? pa / length : 1.0f;
                const float sinR = length > 1e-6f ? pc / length : 0.0f;
                const bool reflected = pa * pd - pb * pc < 0;
                const float keepReflection =
                    bone.data->inherit == BoneInherit::NoScale && reflected ? -1.0f : 1.0f;
                pa = cosR, pc = sinR;
                pb = -sinR * keepReflection, pd = cosR * keepReflection;
                break;
            }
        }
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
    }
}

void Rig::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Rig::setBonesToSetupPose() {
    for (RigBone& bone : bones_) bone.setToSetupPose();
}

void Rig::setSlotsToSetupPose() {
    drawOrder_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        RigSlot& slot = slots_[i];
        slot.color = slot.data->color;
        slot.attachment =
            slot.data->attachment.empty() ? nullptr : getAttachment(static_cast<int>(i), slot.data->attachment);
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

void Rig::setSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            RigSlot& slot = slots_[i];
            const int index = static_cast<int>(i);
            if (skin_) {
                if (!slot.attachment) continue;
                // Which of the old skin's attachments this slot shows, by name.
                for (const auto& entry : skin_->slots[i]) {
                    if (entry.second.get() != slot.attachment) continue;
                    if (const Attachment* replacement = skin->find(index, entry.first)) slot.attachment = replacement;
                    break;
                }
            } else if (!slot.data->attachment.empty()) {
                if (const Attachment* a = skin->find(index, slot.data->attachment)) slot.attachment = a;
            }
        }
    }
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

bool Rig::setAttachment(const std::string& slotName, const std::string& name) {
    const int index = data_->findSlot(slotName);
    if (index < 0) return false;
    RigSlot& slot = slots_[static_cast<size_t>(index)];
    if (name.empty()) {
        slot.attachment = nullptr;
        return true;
    }
    const Attachment* attachment = getAttachment(index, name);
    if (!attachment) return false;
    slot.attachment = attachment;
    return true;
}

void computeShapeVertices(const VertexShape& shape, const RigSlot& slot, const std::vector<RigBone>& bones,
                          float* out) {
    if (!shape.isWeighted()) {
        for (int i = 0; i < shape.vertexCount; ++i) {
            const Vec2 p = slot.bone->localToWorld({shape.vertices[i * 2], shape.vertices[i * 2 + 1]});
            out[i * 2] = p.x;
            out[i * 2 + 1] = p.y;
        }
        return;
    }
    size_t b = 0, v = 0;
    for (int i = 0; i < shape.vertexCount; ++i) {
        const int count = shape.bones[b++];
        float wx = 0, wy = 0;
        for (int j = 0; j < count; ++j, v += 3) {
            const RigBone& bone = bones[static_cast<size_t>(shape.bones[b++])];
            const Vec2 p = bone.localToWorld({shape.vertices[v], shape.vertices[v + 1]});
            wx += p.x * shape.vertices[v + 2];
            wy += p.y * shape.vertices[v + 2];
        }
        out[i * 2] = wx;
        out[i * 2 + 1] = wy;
    }
}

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
            computeShapeVertices(shape, slot, bones_, xy->data());
            return shape.vertexCount;
        }
        case AttachmentKind::HitBox: {
            const auto& shape = static_cast<const HitBoxAttachment*>(attachment)->shape;
            xy->resize(static_cast<size_t>(shape.vertexCount) * 2);
            computeShapeVertices(shape, slot, bones_, xy->data());
            return shape.vertexCount;
        }
    }
    return 0;
}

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
    if (minX > maxX) return Rect::Zero;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace eng::skel
