/*
 * Builds a frame animation from numbered picture files and plays it on the sprite. initAni() has
 * to succeed before playAni(bool, bool, bool) can show anything, while the overload taking an
 * action needs no animation. Both mark what they run with kAniActionTag, by which stopAni() finds
 * it, and both call stopAni() first, so two plays never overlap.
 */
#include "framework/nodes/YRSpriteAni.h"

#include <vector>

#include "engine/actions/Repeat.h"
#include "engine/base/Log.h"
#include "engine/nodes/Animate.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/platform/YRUtils.h"

namespace {
constexpr const char* kTag = "YRUtils";
}

YRSpriteAni* YRSpriteAni::create(const char* file) {
    auto* sprite = new YRSpriteAni();
    if (!sprite->initWithFile(file, true)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool YRSpriteAni::initAni(const std::string& prefix, int count, float delayPerUnit, unsigned loops,
                          bool restoreFrame, int start, int digits) {
    // Stops every action on the sprite, not just the tagged one, so a running move or fade ends
    // too. The old animation is dropped next and does not come back if the build fails.
    stopAllActions();
    animation_ = nullptr;
    std::vector<eng::RefPtr<eng::SpriteFrame>> held;
    std::vector<eng::SpriteFrame*> frames;
    for (const std::string& file : YRUtils::createFileList(prefix, count, start, digits)) {
        eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(file);
        if (!texture) {
            eng::logWarn(kTag, "%s: %s %s", "initAni", "frame left out, no picture", file.c_str());
            continue;
        }
        // The list handed to the animation holds bare pointers; held keeps a reference to each
        // frame until this function returns.
        held.emplace_back(eng::SpriteFrame::create(texture, eng::Rect(eng::Vec2(), texture->getContentSize())));
        frames.push_back(held.back().get());
    }
    if (frames.empty()) {
        eng::logWarn(kTag, "%s: %s %s", "initAni", "no frame could be loaded for", prefix.c_str());
        return false;
    }
    animation_ = eng::Animation::create(frames, delayPerUnit, loops);
    animation_->setRestoreOriginalFrame(restoreFrame);
    return true;
}

void YRSpriteAni::playAni(bool repeatForever, bool restore, bool reverse) {
    // Runs before the check below, so the previous animation ends even when there is none to play.
    stopAni(restore);
    if (!animation_) {
        eng::logWarn(kTag, "%s: %s %s", "playAni", "no animation built on", getSpriteFileName().c_str());
        return;
    }
    eng::Animate* animate = eng::Animate::create(animation_.get());
    if (reverse) animate = animate->reverse();
    eng::Action* action = animate;
    if (repeatForever) action = eng::RepeatForever::create(animate);
    // The tag goes on the outermost action, because that is the one the sprite runs and
    // stopActionByTag() can find.
    action->setTag(kAniActionTag);
    runAction(action);
}

void YRSpriteAni::playAni(eng::Action* action, bool restore) {
    stopAni(restore);
    // A null action makes this call a plain stopAni(). Otherwise the tag set below replaces the
    // caller's own.
    if (!action) return;
    action->setTag(kAniActionTag);
    runAction(action);
}

void YRSpriteAni::stopAni(bool restore) {
    stopActionByTag(kAniActionTag);
    if (restore) restoreToOriginalFrame();
}

void YRSpriteAni::restoreToOriginalFrame() {
    if (getSpriteFileName().empty()) return;
    const Looks looks = captureLooks();
    // Loading the file again resets the looks, hence the capture above. It also raises
    // pictureChanges_, so a background load still under way is dropped.
    if (initWithFile(getSpriteFileName().c_str(), true)) restoreLooks(looks);
}
