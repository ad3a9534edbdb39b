// Screen capture: the one last screenshot, and saving it as a photo.
#include <ctime>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/nodes/ParallaxNode.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/View.h"
#include "framework/platform/YRUtils.h"

// Draws a node off screen, or takes over a render target or picture file, and keeps the result as
// the single last screenshot, which can then be shown as a texture or saved. The source is either
// an image held in memory or a file name, not both, because each capture calls
// releaseLastScreenShot before it stores its own. The saving functions try the image first and the
// file second. The static flags describe a capture to the nodes being drawn and apply only while
// captureScreen draws.
bool YRUtils::s_isCaptureScreen = false;
// Keeps the value of the last capture afterwards, as the offset does, so both should be read only
// while s_isCaptureScreen is true.
bool YRUtils::s_isCaptureScreenFrameSize = false;
eng::Vec2 YRUtils::s_isCaptureScreenOffset;

// Holds one reference of its own, which releaseLastScreenShot gives back; callers of
// getLastScreenShotImage must not release it.
eng::Image* YRUtils::lastScreenShotImage = nullptr;
// The name as the caller gave it, not the resolved path. Empty means that the screenshot does not
// come from a file.
std::string YRUtils::lastScreenShotFileName;

namespace {

constexpr const char* kTag = "YRUtils";

bool endsWith(const std::string& text, const char* suffix) {
    // The length is compared first, since the unsigned subtraction would wrap round for a text
    // shorter than the suffix.
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// What the node had before it was moved under the capture target.
struct NodePlacement {
    float scaleX, scaleY;
    eng::Vec2 position, anchor;
    explicit NodePlacement(const eng::Node* node)
        : scaleX(node->getScaleX()),
          scaleY(node->getScaleY()),
          position(node->getPosition()),
          anchor(node->getAnchorPoint()) {}
    // No destructor does this, so each way out of captureScreen after the node has been moved must
    // call it.
    void restore(eng::Node* node) const {
        node->setAnchorPoint(anchor);
        node->setPosition(position);
        node->setScaleX(scaleX);
        node->setScaleY(scaleY);
    }
};

}  // namespace

eng::Texture2D* YRUtils::captureScreen(eng::Node* node, bool frameSize) {
    return captureScreen(node, eng::Rect(), frameSize);
}

// Moves the node so that the origin of the wanted area falls on the origin of the target, draws
// it, and puts it back. Returns null when there is no node, target or image.
eng::Texture2D* YRUtils::captureScreen(eng::Node* node, const eng::Rect& rect, bool frameSize) {
    if (!node) {
        eng::logWarn(kTag, "%s: %s", "captureScreen", "no node to capture");
        return nullptr;
    }
    eng::Director* director = eng::Director::getInstance();
    eng::Rect area = rect;
    // Only the width is tested: a rectangle of zero width is replaced as a whole by the visible
    // area, including its height and origin.
    if (area.size.width == 0) {
        area.size = director->getVisibleSize();
        area.origin = director->getVisibleOrigin();
    }

    const NodePlacement placement(node);
    // Captures in view pixels instead of design units. With a view scale of 2, an area of 100x50
    // at (10,20) gives a 200x100 target with the node at (-20,-40); without frameSize it is 100x50
    // and (-10,-20).
    if (frameSize) {
        const eng::View& view = *director->getView();
        const float sx = view.getScaleX();
        const float sy = view.getScaleY();
        area.size.width *= sx;
        area.size.height *= sy;
        node->setScaleX(placement.scaleX * sx);
        node->setScaleY(placement.scaleY * sy);
        node->setAnchorPoint(eng::Vec2(0, 0));
        node->setPosition(-area.origin.x * sx, -area.origin.y * sy);
    } else {
        node->setAnchorPoint(eng::Vec2(0, 0));
        node->setPosition(-area.origin.x, -area.origin.y);
    }

    // The casts drop fractions, so a width of 99.8 makes a target 99 wide.
    eng::RefPtr<eng::RenderTarget> target(eng::RenderTarget::create(
        static_cast<int>(area.size.width), static_cast<int>(area.size.height), true));
    if (!target) {
        // The capture flags are not raised yet, so the node's placement is all there is to undo.
        placement.restore(node);
        eng::logWarn(kTag, "%s: no %dx%d target", "captureScreen", static_cast<int>(area.size.width),
                     static_cast<int>(area.size.height));
        return nullptr;
    }

    // Clipping layers and parallax nodes read these while the commands run,
    // so they must hold until the target has drawn.
    s_isCaptureScreen = true;
    s_isCaptureScreenFrameSize = frameSize;
    // Read after the node has been moved, so it holds the shift used for this capture and not the
    // node's usual position.
    s_isCaptureScreenOffset = node->getPosition();
    eng::ParallaxNode::setVisitPositionOffset(-node->getPosition());

    // The flags are lowered again further down, so the drawing must not be left for later.
    target->setImmediate(true);
    target->beginWithClear(0, 0, 0, 0);
    // The identity matrix takes the place of the parent's transform, so where the parent sits or
    // how it is scaled does not affect the picture.
    node->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
    target->end();

    placement.restore(node);

    // The previous screenshot goes before the new image exists, so if newImage fails there is no
    // last screenshot at all.
    releaseLastScreenShot();
    lastScreenShotImage = target->newImage(true);  // the caller's reference is ours to hold
    target = nullptr;

    s_isCaptureScreen = false;
    eng::ParallaxNode::setVisitPositionOffset(eng::Vec2(0, 0));

    // Tested only after the flags are reset, so a failed read-back does not leave the nodes in
    // capture mode.
    if (!lastScreenShotImage) return nullptr;
    return eng::TextureCache::getInstance()->addImage(lastScreenShotImage, kLastScreenShotKey);
}

eng::Texture2D* YRUtils::captureScreenFromRender(eng::RenderTarget* renderTexture) {
    if (!renderTexture) {
        eng::logWarn(kTag, "%s: %s", "captureScreenFromRender", "no render target");
        return nullptr;
    }
    releaseLastScreenShot();
    lastScreenShotImage = renderTexture->newImage(true);
    if (!lastScreenShotImage) return nullptr;
    return eng::TextureCache::getInstance()->addImage(lastScreenShotImage, kLastScreenShotKey);
}

eng::Texture2D* YRUtils::captureScreenFromFile(const std::string& fileName) {
    // Done before loading, so a file that cannot be loaded still costs the previous screenshot.
    releaseLastScreenShot();
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(fileName);
    if (!texture) {
        // Remembering a file that is not there would make later saves "succeed" with nothing.
        eng::logWarn(kTag, "%s: cannot load %s", "captureScreenFromFile", fileName.c_str());
        return nullptr;
    }
    lastScreenShotFileName = fileName;
    return texture;
}

eng::Texture2D* YRUtils::getLastScreenShotTexture() {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    if (lastScreenShotImage) {
        // A low-memory purge may have dropped the texture; the image is still ours.
        if (eng::Texture2D* texture = cache->getTextureForKey(kLastScreenShotKey)) return texture;
        return cache->addImage(lastScreenShotImage, kLastScreenShotKey);
    }
    // Asks the cache by name again, so the texture can be had even if it was dropped in the
    // meantime.
    if (!lastScreenShotFileName.empty()) return cache->addImage(lastScreenShotFileName);
    return nullptr;
}

eng::Image* YRUtils::getLastScreenShotImage() { return lastScreenShotImage; }

const std::string& YRUtils::getLastScreenShotFileName() { return lastScreenShotFileName; }

void YRUtils::releaseLastScreenShot() {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    if (lastScreenShotImage) {
        lastScreenShotImage->release();
        lastScreenShotImage = nullptr;
    }
    // Removed even when no image is held. The key is the same for every capture, and a texture
    // left under it could be mistaken for the next one.
    cache->removeTextureForKey(kLastScreenShotKey);
    if (!lastScreenShotFileName.empty()) {
        const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(lastScreenShotFileName);
        // The texture was requested by the given name but is removed by its full path; the given
        // name is used only when no path is found.
        cache->removeTextureForKey(full.empty() ? lastScreenShotFileName : full);
        lastScreenShotFileName.clear();
    }
}

// The unblend option acts only on an image in memory; a screenshot from a file is written without
// it. Returns false when there is no screenshot.
bool YRUtils::saveLastScreenShot(const std::string& fileName, bool jpg, bool unblend) {
    if (lastScreenShotImage) {
        // A no-op on a picture already unblended, so saving twice stays correct.
        if (unblend) lastScreenShotImage->unpremultiplyAlpha();
        if (!lastScreenShotImage->saveToFile(fileName, !jpg)) {
            eng::logWarn(kTag, "%s: cannot write %s", "saveLastScreenShot", fileName.c_str());
            return false;
        }
        return true;
    }
    if (!lastScreenShotFileName.empty()) {
        bool written = false;
        // Only a PNG wanted as JPG is decoded and written anew. Other cases copy the bytes
        // unchanged, and because the test is case-sensitive that includes a name ending in ".PNG".
        if (jpg && endsWith(lastScreenShotFileName, ".png")) {
            eng::RefPtr<eng::Image> image(eng::Image::createFromFile(lastScreenShotFileName));
            written = image && image->saveToFile(fileName, false);
        } else {
            const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(lastScreenShotFileName);
            written = copyFile(full.empty() ? lastScreenShotFileName : full, fileName);
        }
        if (!written) eng::logWarn(kTag, "%s: cannot write %s", "saveLastScreenShot", fileName.c_str());
        return written;
    }
    return false;
}

// Returns the path written, or empty text on failure. The file name is fixed, so each save of the
// same format replaces the one before.
std::string YRUtils::saveLastScreenShot(bool jpg, bool unblend) {
    std::string path = getTemporaryFolderPath();
    if (!path.empty() && path.back() != '/') path += '/';
    path += jpg ? "screenshot.jpg" : "screenshot.png";
    return saveLastScreenShot(path, jpg, unblend) ? path : std::string();
}

std::string YRUtils::saveLastScreenShotToSystemAlbum(const char* prefix, bool jpg, bool unblend) {
    const std::string given = prefix ? prefix : "";
    // The prefix is used twice: it goes to the device with the request for the folder, and it
    // starts the file name.
    std::string path = callaction_retstr(5, given.c_str());
    if (path.empty() || path.back() != '/') path += '/';
    // Slashes are left out so the prefix cannot add a folder level: "a/b" starts the name with
    // "ab".
    for (char c : given)
        if (c != '/') path += c;

    char stamp[32] = {0};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills a local structure instead of the shared one that plain localtime returns.
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    path += stamp;
    const char* extension = jpg ? ".jpg" : ".png";
    // Two photos within one second must not overwrite each other.
    std::string named = path + extension;
    std::error_code unused;
    // If the name is taken, "_1", "_2" and so on are tried, up to "_999". The error_code form does
    // not throw; a path that cannot be checked counts as free.
    for (int n = 1; std::filesystem::exists(named, unused) && n < 1000; ++n)
        named = path + "_" + std::to_string(n) + extension;
    path = named;

    // Only a file that exists is announced to the device's gallery.
    if (!saveLastScreenShot(path, jpg, unblend)) return "";
    callaction_void(17, path.c_str());
    callaction_void(34, "");
    return path;
}
