#include "DinnerPlayer.h"

#include <cstdio>

#include "app/autoplay/PlayerContext.h"
#include "framework/nodes/YRSprite.h"

namespace bot {

namespace {

const char* const kPersons[] = {"mother", "boy", "girl", "father", "dog"};
constexpr int kPlaces = 11;
constexpr double kAnswerSeconds = 1.0;  // a device answer arrives on the next frame; the popup then closes
constexpr double kRetrySeconds = 0.8;   // a refused dish flies back in 0.5 s
constexpr int kDeviceButtons = 2;       // the camera, then the album

std::string placeName(int place) {
    char name[16];
    std::snprintf(name, sizeof name, "food%03d", place);
    return name;
}

// "game/p011/food/food7_1.png" and "game/p011/food/food7.png" are one dish.
std::string dishOf(const std::string& picture) {
    const std::string carried = "_1.png";
    if (picture.size() > carried.size() && picture.compare(picture.size() - carried.size(), carried.size(), carried) == 0)
        return picture.substr(0, picture.size() - carried.size()) + ".png";
    return picture;
}

bool shown(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return node != nullptr;
}

}  // namespace

ScenePlayer::Verdict DinnerPlayer::play(PlayerContext& context) {
    if (closed_) {
        waiting_ = "the finish and the map";
        return Verdict::Playing;
    }
    eng::Node* camera = context.find("camera");
    if (shown(camera)) sawCamera_ = true;
    // The camera hides when it is pressed (by the bot or by a stray tap): the photo is coming.
    if (sawCamera_ && !shown(camera)) {
        eng::Node* close = context.find("close");
        if (close && context.isTouchable(close)) {
            context.tap(close);
            closed_ = true;
        }
        waiting_ = "the photo's close button";
        return Verdict::Playing;
    }
    if (camera && context.isTouchable(camera)) {
        context.tap(camera);
        return Verdict::Playing;
    }
    if (!started_) {
        // The first wish shows when the story has closed; till then the cover takes every touch.
        for (const char* person : kPersons)
            if (shown(context.find(std::string("bubble_") + person))) started_ = true;
        if (!started_) return Verdict::Playing;
    }
    if (context.sceneSeconds() - lastTapAt_ < kAnswerSeconds) return Verdict::Playing;
    if (putPictureInFrame(context)) return Verdict::Playing;
    if (serveWish(context)) return Verdict::Playing;
    if (waiting_.empty()) waiting_ = "the camera button";
    return Verdict::Playing;
}

// True while it is busy with the frame.
bool DinnerPlayer::putPictureInFrame(PlayerContext& context) {
    if (pictureTries_ >= kDeviceButtons) return false;
    eng::Node* popup = context.find("photo_popup");
    eng::Node* frame = context.find("photo_frame");
    if (!popup || !frame) return false;
    if (pictureTries_ > 0 && !shown(popup)) {
        pictureTries_ = kDeviceButtons;  // the answer closed the popup: the picture is in
        return false;
    }
    if (!shown(popup)) {
        if (!context.isTouchable(frame)) {
            waiting_ = "the photo frame";
            return true;
        }
        context.tap(frame);
        lastTapAt_ = context.sceneSeconds();
        waiting_ = "the frame's popup";
        return true;
    }
    eng::Node* button = context.find(pictureTries_ == 0 ? "photo_camera" : "photo_album");
    if (!button || !context.isTouchable(button)) {
        waiting_ = "the popup's buttons";
        return true;
    }
    context.tap(button);
    ++pictureTries_;
    lastTapAt_ = context.sceneSeconds();
    waiting_ = "the device's picture (the desktop gives PELMORA_PHOTO)";
    return true;
}

// True when it asked for a drag or waits for one to settle.
bool DinnerPlayer::serveWish(PlayerContext& context) {
    for (const char* person : kPersons) {
        const std::string suffix = person;
        eng::Node* bubble = context.find("bubble_" + suffix);
        auto* wish = dynamic_cast<YRSprite*>(context.find("bubble_food_" + suffix));
        eng::Node* target = context.find("target_layer_" + suffix);
        if (!shown(bubble) || !wish || !target) continue;
        if (context.sceneSeconds() - lastDragAt_ < kRetrySeconds) return true;
        const std::string wanted = dishOf(wish->getSpriteFileName());
        for (int place = 1; place <= kPlaces; ++place) {
            auto* dish = dynamic_cast<YRSprite*>(context.find(placeName(place)));
            if (!dish || dishOf(dish->getSpriteFileName()) != wanted) continue;
            if (!context.isTouchable(dish)) break;  // on its way back
            context.drag(dish, context.worldCentre(target));
            lastDragAt_ = context.sceneSeconds();
            waiting_ = "the " + suffix + " to take " + wanted;
            return true;
        }
        waiting_ = "a dish showing " + wanted;
        return true;
    }
    waiting_ = "";
    return false;
}

void DinnerPlayer::tapMissed(const std::string& node) {
    if (node == "close") closed_ = false;
}

}  // namespace bot
