/*
 * Derives the drawing values of parsed attachments, evaluates key easing and finds parts of a
 * skeleton by name. A quad takes its region first and then computes its corners, since the trims
 * come from that region; a mesh needs its region-relative coordinates in place before it takes
 * one. A curve is sampled after its control points are set and then applied to a linear fraction.
 * Name lookups scan in order, so the first match wins, and a miss gives -1 or null.
 */
#include "engine/skeleton/RigData.h"

#include <cmath>

namespace eng::skel {
namespace {
constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
}

void QuadAttachment::setRegion(const AtlasRegion* atlasRegion) {
    region = atlasRegion;
    if (!region) return;
    const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    // v runs down the page, so a picture's bottom edge samples v2. A rotated
    // region was stored a quarter turn counter-clockwise: its left edge lies
    // along the page region's bottom.
    const float straight[8] = {u, v2, u, v, u2, v, u2, v2};
    const float turned[8] = {u2, v2, u, v2, u, v, u2, v};
    const float* src = region->rotate ? turned : straight;
    for (int i = 0; i < 8; ++i) uvs[i] = src[i];
}

// Scales the packed picture to the drawn size and places it inside the untrimmed rectangle, which
// is centred on the origin before rotation and translation. With width 100, original width 50,
// offsetX 5, packed width 40 and scaleX 1, fx is 2, left is -50 + 10 = -40 and right is -40 + 80 =
// 40.
void QuadAttachment::updateOffsets() {
    float packedW = width, packedH = height, origW = width, origH = height, offX = 0, offY = 0;
    if (region) {
        packedW = region->width;
        packedH = region->height;
        origW = region->originalWidth;
        origH = region->originalHeight;
        offX = region->offsetX;
        offY = region->offsetY;
    }
    // The factors keep their signs: a negative original height flips the picture.
    const float fx = origW != 0 ? width / origW * scaleX : scaleX;
    const float fy = origH != 0 ? height / origH * scaleY : scaleY;
    const float left = -width / 2 * scaleX + offX * fx;
    const float bottom = -height / 2 * scaleY + offY * fy;
    const float right = left + packedW * fx;
    const float top = bottom + packedH * fy;
    const float c = std::cos(rotation * kDegrees), s = std::sin(rotation * kDegrees);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 8; i += 2) {
        offsets[i] = corners[i] * c - corners[i + 1] * s + x;
        offsets[i + 1] = corners[i] * s + corners[i + 1] * c + y;
    }
}

void MeshAttachment::setRegion(const AtlasRegion* atlasRegion) {
    region = atlasRegion;
    // Without a region the coordinates stay zero, but the array still matches regionUVs in length.
    uvs.assign(regionUVs.size(), 0.0f);
    if (!region) return;
    const float u = region->u, v = region->v, du = region->u2 - u, dv = region->v2 - v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        const float s = regionUVs[i], t = regionUVs[i + 1];
        // Matches the quad's quarter turn: the picture's top left corner, s = 0 and t = 0, lands
        // at (u, v2).
        if (region->rotate) {
            uvs[i] = u + t * du;
            uvs[i + 1] = v + (1 - s) * dv;
        } else {
            uvs[i] = u + s * du;
            uvs[i + 1] = v + t * dv;
        }
    }
}

const Attachment* Skin::find(int slot, const std::string& attachmentName) const {
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
    const auto& bySlot = slots[static_cast<size_t>(slot)];
    const auto it = bySlot.find(attachmentName);
    return it == bySlot.end() ? nullptr : it->second.get();
}

namespace {
// One coordinate of a cubic Bezier whose ends are fixed at 0 and 1, so the first end's term drops
// out.
float cubicAt(float p1, float p2, float s) {
    const float r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}
float slopeAt(float p1, float p2, float s) {
    const float r = 1 - s;
    return 3 * r * r * p1 + 6 * r * s * (p2 - p1) + 3 * s * s * (1 - p2);
}
}  // namespace

void KeyCurve::sample() {
    sampled = type == Bezier;
    if (!sampled) return;
    // The ends need no sample: x is 0 at parameter 0 and 1 at parameter 1.
    for (int i = 1; i < kSegments; ++i) samples[i - 1] = cubicAt(cx1, cx2, static_cast<float>(i) / kSegments);
}

float KeyCurve::apply(float t) const {
    if (type == Linear) return t;
    // A fraction of 0 holds the earlier key's value until the next key.
    if (type == Stepped) return 0.0f;
    if (sampled) {
        // The piece of the curve whose x spans t, then Newton inside it.
        int piece = 0;
        while (piece < kSegments - 1 && samples[piece] < t) ++piece;
        float lo = static_cast<float>(piece) / kSegments, hi = static_cast<float>(piece + 1) / kSegments;
        const float xLo = piece > 0 ? samples[piece - 1] : 0.0f;
        const float xHi = piece < kSegments - 1 ? samples[piece] : 1.0f;
        // A flat piece would divide by zero, so it starts from its lower end.
        float s = xHi > xLo ? lo + (hi - lo) * (t - xLo) / (xHi - xLo) : lo;
        for (int i = 0; i < 8; ++i) {
            const float error = cubicAt(cx1, cx2, s) - t;
            if (std::fabs(error) < 1e-6f) break;
            if (error < 0) lo = s;
            else hi = s;
            const float slope = slopeAt(cx1, cx2, s);
            // -1 lies below every piece, so a nearly flat slope leads to bisection instead of a
            // division by almost nothing.
            const float next = slope > 1e-6f ? s - error / slope : -1.0f;
            s = next > lo && next < hi ? next : (lo + hi) / 2;  // a step out of the piece bisects
        }
        return cubicAt(cy1, cy2, s);
    }
    // Cubic from (0,0) to (1,1) with control points (cx1,cy1), (cx2,cy2):
    // find the parameter whose x is t (bisection: x grows with the
    // parameter for controls inside 0..1), then read its y.
    float lo = 0, hi = 1, s = t;
    // Forty halvings narrow the range beyond float precision.
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (cubicAt(cx1, cx2, s) < t) lo = s;
        else hi = s;
    }
    return cubicAt(cy1, cy2, s);
}

int RigData::findBone(const std::string& name) const {
    for (const BoneSetup& b : bones) {
        if (b.name == name) return b.index;
    }
    return -1;
}

int RigData::findSlot(const std::string& name) const {
    for (const SlotSetup& s : slots) {
        if (s.name == name) return s.index;
    }
    return -1;
}

const Skin* RigData::findSkin(const std::string& name) const {
    for (const auto& skin : skins) {
        if (skin->name == name) return skin.get();
    }
    return nullptr;
}

const EventSetup* RigData::findEvent(const std::string& name) const {
    for (const EventSetup& e : events) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

const AnimationClip* RigData::findAnimation(const std::string& name) const {
    for (const AnimationClip& a : animations) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

int RigData::findIk(const std::string& name) const {
    for (size_t i = 0; i < ikConstraints.size(); ++i) {
        if (ikConstraints[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace eng::skel
