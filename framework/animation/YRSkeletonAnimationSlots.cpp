// Slot pictures of YRSkeletonAnimation: whole images shown through a
// one-region atlas written in memory, pixels written into atlas regions, and
// the named textures those atlases may use as their page.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLTypes.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/animation/SlotTextures.h"
#include "framework/animation/YRSkeletonAnimation.h"

namespace skel = eng::skel;

namespace {

constexpr const char* kTag = "YRUtils";
// slotAtlasText writes this name and setSlotTexture searches the parsed atlas for it, so both must
// use the same one.
constexpr const char* kRegionName = "yrattachment";
constexpr const char* kTextureKey = "_slotTextureKey_";

// One line of the atlas text with two numbers (`%f` keeps every digit a size may have).
std::string pairLine(const char* key, float a, float b) {
    // The largest float prints as 39 digits, a point and 6 decimals: two of them with signs take
    // 94 characters, and a four-letter key with its punctuation brings the line to 105.
    char line[128];
    std::snprintf(line, sizeof(line), "  %s: %f, %f\n", key, a, b);
    return line;
}

}  // namespace

// ---- named slot textures ----

void YRSkeletonAnimation::_addSlotAttachmentTexture(const std::string& name, eng::Texture2D* texture) {
    slot_textures::add(name, texture);
}
eng::Texture2D* YRSkeletonAnimation::_getSlotAttachmentTexture(const std::string& name) {
    return slot_textures::find(name);
}
void YRSkeletonAnimation::_removeSlotAttachmentTexture(const std::string& name) { slot_textures::remove(name); }
void YRSkeletonAnimation::_clearSlotAttachmentTexture() { slot_textures::clear(); }
skel::AtlasTextureHook YRSkeletonAnimation::atlasTextureHook() { return slot_textures::atlasTextureHook(); }

// ---- whole images in a slot ----

std::string YRSkeletonAnimation::slotAtlasText(const std::string& imagePath, const std::string& format, float width,
                                               float height, bool flipped) {
    std::string text = "\n" + imagePath + "\nformat: " + format + "\n";
    text += "filter: Linear,Linear\nrepeat: none\n";
    text += std::string(kRegionName) + "\n  rotate: false\n  xy: 0, 0\n";
    text += pairLine("size", width, height);
    if (!flipped) {
        text += pairLine("orig", width, height);
        text += "  offset: 0, 0\n  index: -1\n";
    } else {
        // A negative full height with a matching offset shows the picture upside down.
        text += pairLine("orig", width, -height);
        char line[64];
        // For a 100 x 64 picture, size stays 100, 64 (the rectangle on the page), while orig
        // becomes 100, -64 and offset 0, -64.
        std::snprintf(line, sizeof(line), "  offset: 0, %f\n", -height);
        text += line;
        text += "  index: -1\n";
    }
    return text;
}

void YRSkeletonAnimation::dropSlotAttachments(skel::RigSlot* slot) {
    for (auto it = slotAttachments_.begin(); it != slotAttachments_.end();) {
        if (it->slot != slot) {
            ++it;
            continue;
        }
        // The slot holds a bare pointer into what the erase below frees, so it is cleared first.
        // Other slots are unaffected when entries shift: their attachments live on the heap and
        // keep their addresses.
        if (slot->attachment == it->attachment.get()) slot->attachment = nullptr;
        it = slotAttachments_.erase(it);
    }
}

void YRSkeletonAnimation::setSlotTexture(const std::string& slotName, const std::string& imagePath,
                                         const std::string& format, bool flipped) {
    skel::RigSlot* slot = findSlot(slotName);
    // Every early return in this function comes before dropSlotAttachments, so a failed call
    // leaves the slot as it was.
    if (!slot) return;
    eng::Texture2D* texture = _getSlotAttachmentTexture(imagePath);
    if (!texture) texture = eng::TextureCache::getInstance()->addImage(imagePath);
    if (!texture) {
        eng::logWarn(kTag, "slot %s keeps its picture: %s cannot be loaded", slotName.c_str(), imagePath.c_str());
        return;
    }
    const eng::Size size = texture->getContentSize();

    // The page resolves to the texture above: hold it by name while the atlas is read.
    const bool namedHere = !_getSlotAttachmentTexture(imagePath);
    // A name registered before this call is neither added nor removed here, so it outlives the
    // call.
    if (namedHere) _addSlotAttachmentTexture(imagePath, texture);
    const skel::AtlasTextureHook hook = atlasTextureHook();
    std::string error;
    std::unique_ptr<skel::ImageAtlas> atlas =
        skel::ImageAtlas::parse(slotAtlasText(imagePath, format, size.width, size.height, flipped), "", &error, &hook);
    // Done before the result is checked, so a failed parse does not leave the temporary name
    // behind either.
    if (namedHere) _removeSlotAttachmentTexture(imagePath);
    const skel::AtlasRegion* region = atlas ? atlas->findRegion(kRegionName) : nullptr;
    if (!region) {
        eng::logWarn(kTag, "slot %s keeps its picture: %s", slotName.c_str(), error.c_str());
        return;
    }

    auto attachment = std::make_unique<skel::QuadAttachment>();
    attachment->name = kRegionName;
    attachment->path = kRegionName;
    // Placed like the slot's setup picture, else like what it shows now.
    const skel::Attachment* model = nullptr;
    // Asking for the setup picture first keeps the placement the same over repeated calls,
    // whatever an animation has put in the slot meanwhile.
    if (!slot->data->attachment.empty()) model = getSkeleton().getAttachment(slot->data->index, slot->data->attachment);
    if (!model) model = slot->attachment;
    if (model && model->kind == skel::AttachmentKind::Quad) {
        const auto* quad = static_cast<const skel::QuadAttachment*>(model);
        attachment->x = quad->x;
        attachment->y = quad->y;
        attachment->scaleX = quad->scaleX;
        attachment->scaleY = quad->scaleY;
        attachment->rotation = quad->rotation;
        attachment->width = quad->width;
        attachment->height = quad->height;
    } else if (model && model->kind == skel::AttachmentKind::Mesh) {
        const auto* mesh = static_cast<const skel::MeshAttachment*>(model);
        attachment->width = mesh->width;
        attachment->height = mesh->height;
    } else {
        // Nothing to copy: the picture at its own size, centred on the bone.
        attachment->width = size.width;
        attachment->height = size.height;
    }
    attachment->setRegion(region);
    attachment->updateOffsets();

    // Must wait until here: `model` may be the picture an earlier call made for this slot, and
    // this frees it. It also keeps repeated calls from piling up entries for one slot.
    dropSlotAttachments(slot);
    slot->attachment = attachment.get();
    SlotAttachment pair;
    pair.slot = slot;
    // The attachment points at a region inside this atlas, so the two are stored and freed
    // together. Moving the unique_ptrs leaves both objects in place, so the pointer already given
    // to the slot stays valid.
    pair.atlas = std::move(atlas);
    pair.attachment = std::move(attachment);
    slotAttachments_.push_back(std::move(pair));
}

// Registers the texture under a private key and passes that key as the image path; the other
// overload then finds it by name and does not go to the texture cache. The key is removed first
// because adding keeps an older entry. A null texture changes nothing; clearSlotTexture is the
// call that empties a slot.
void YRSkeletonAnimation::setSlotTexture(const std::string& slot, eng::Texture2D* texture, bool flipped) {
    if (!texture) return;
    // A key of its own, so a texture someone named earlier is not replaced.
    _removeSlotAttachmentTexture(kTextureKey);
    _addSlotAttachmentTexture(kTextureKey, texture);
    setSlotTexture(slot, kTextureKey, "RGBA8888", flipped);
    _removeSlotAttachmentTexture(kTextureKey);
}

void YRSkeletonAnimation::clearSlotTexture(const std::string& slotName) {
    skel::RigSlot* slot = findSlot(slotName);
    if (!slot) return;
    dropSlotAttachments(slot);
    // Also hides a picture that came from the skeleton itself, which dropSlotAttachments leaves
    // alone.
    slot->attachment = nullptr;
}

// ---- pixels written into a region ----

bool YRSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                                   eng::Image* image) {
    skel::RigSlot* slot = findSlot(slotName);
    if (!slot) return false;
    const skel::Attachment* attachment = nullptr;
    if (attachmentName) attachment = getSkeleton().getAttachment(slot->data->index, attachmentName);
    // An unknown attachment name is not an error: it falls back to the picture now shown, then to
    // the setup picture.
    if (!attachment) attachment = slot->attachment;
    if (!attachment && !slot->data->attachment.empty())
        attachment = getSkeleton().getAttachment(slot->data->index, slot->data->attachment);
    if (!attachment) return false;

    const skel::AtlasRegion* region = nullptr;
    if (attachment->kind == skel::AttachmentKind::Quad) {
        region = static_cast<const skel::QuadAttachment*>(attachment)->region;
    } else if (attachment->kind == skel::AttachmentKind::Mesh) {
        region = static_cast<const skel::MeshAttachment*>(attachment)->region;
    }
    if (!region || !region->page || !region->page->texture) return false;
    auto* texture = static_cast<eng::Texture2D*>(region->page->texture);

    // u and v are fractions of the page: 0.25 on a page 1024 pixels wide gives x = 256.
    const int x = int(texture->getPixelsWide() * region->u);
    const int y = int(texture->getPixelsHigh() * region->v);
    // A rotated region lies on its side in the page: one 40 wide and 100 high covers 100 x 40
    // pixels. The image is copied without turning, so its rows are taken in page orientation.
    const int w = int(region->rotate ? region->height : region->width);
    const int h = int(region->rotate ? region->width : region->height);
    // OpenGL rejects an update that reaches outside the texture, so such a region is reported as a
    // failure before any pixels are prepared.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > texture->getPixelsWide() || y + h > texture->getPixelsHigh())
        return false;

    // Rows of exactly the region's width: an image of another size is cut
    // or padded with transparency rather than read past its end.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 0);
    if (image && image->getData()) {
        const int rows = std::min(h, image->getHeight());
        const int columns = std::min(w, image->getWidth());
        // Source and target advance by their own widths, at four bytes a pixel. With an image 6
        // wide and a region 4 wide, each row copies 16 bytes while the source moves on by 24.
        for (int row = 0; row < rows; ++row) {
            std::copy_n(image->getData() + size_t(row) * image->getWidth() * 4, size_t(columns) * 4,
                        pixels.data() + size_t(row) * w * 4);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    // The rows in `pixels` have no padding. Under an alignment of 8 left by other code, a region 3
    // wide (12 bytes a row) would be read as if its rows were 16 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // This changes the page texture itself, so whatever else draws this region from it shows the
    // new pixels too. It needs the thread that owns the GL context.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    eng::Renderer::getInstance()->invalidateState();  // we bound a texture behind its back
    return true;
}

bool YRSkeletonAnimation::setSlotAttachmentTexture(const std::string& slot, const char* attachment,
                                                   const std::string& imagePath) {
    eng::Image* image = eng::Image::createFromFile(imagePath);  // autoreleased
    // An unreadable file must stop here: passed on as a null image, it would wipe the region to
    // transparent.
    if (!image) {
        eng::logWarn(kTag, "slot %s unchanged: %s cannot be read", slot.c_str(), imagePath.c_str());
        return false;
    }
    return setSlotAttachmentTexture(slot, attachment, image);
}
