/*
 * Reads the animation part of a 2.x layout into a timeline, binds its tracks to nodes and lets
 * callers adjust the key frames. createActionTimeline builds the named ranges and the tracks, with
 * readTimeline choosing a frame reader by property name. A track knows its node only by action tag
 * until startWithTarget walks the tree and matches tags with nodeActionKey. Edits that look at a
 * track's node therefore work only after binding, while the others need just the frames. Position
 * edits change the frames in place and last as long as the timeline does.
 */
#include "framework/layout/YRActionTimeline.h"

#include <algorithm>
#include <functional>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "framework/layout/Json2xRead.h"
#include "framework/layout/YRInnerActionFrame.h"
#include "framework/layout/YRLayerJson.h"
#include "framework/nodes/YRBase.h"

namespace json = eng::json;
using eng::JsonValue;
using eng::timeline::Frame;
using eng::timeline::PositionFrame;
using eng::timeline::Track;

YRActionTimeline* YRActionTimeline::create() {
    auto* timeline = new YRActionTimeline();
    timeline->autorelease();
    return timeline;
}

YRActionTimeline* YRActionTimeline::clone() const {
    YRActionTimeline* copy = create();
    copyTimelineInto(copy);
    copy->setTag(getTag());
    return copy;
}

// The number that ties a node to its tracks. A YRBase answers with its own action tag, even if
// that is 0; other nodes use their user value. Callers take 0 as "not animated", which is also the
// answer for null.
int YRActionTimeline::nodeActionKey(eng::Node* node) {
    if (YRBase* base = YRBase::convertToYRBase(node)) return base->getAnimationActionTag();
    return node ? node->getUserValue() : 0;
}

bool YRActionTimeline::hasTracksFor(int key) const {
    for (const auto& track : tracks_)
        if (track->getActionTag() == key) return true;
    return false;
}

// Depth first in child order; a nested layout is visited but its own tree
// belongs to its own timeline.
template <class F>
void YRActionTimeline::forEachBindableNode(eng::Node* root, F&& visit) {
    // A std::function, because the lambda has to call itself. The root is never passed to visit,
    // only what lies below it.
    std::function<void(eng::Node*)> walk = [&](eng::Node* node) {
        for (eng::Node* child : node->getChildren()) {
            visit(child);
            if (!dynamic_cast<YRLayerJson*>(child)) walk(child);
        }
    };
    if (root) walk(root);
}

void YRActionTimeline::startWithTarget(eng::Node* target) {
    ActionTimeline::startWithTarget(target);
    // An explicit target takes every track, whatever its action tag, and the tree is not searched.
    if (eng::Node* only = animationTarget_.get()) {
        for (const auto& track : tracks_) track->setNode(only);
        return;
    }
    forEachBindableNode(target, [this](eng::Node* node) {
        const int key = nodeActionKey(node);
        // Without this check, a track whose "ActionTag" was missing and so read as 0 would bind to
        // every node without a key.
        if (key == 0) return;
        for (const auto& track : tracks_)
            if (track->getActionTag() == key) track->setNode(node);
    });
}

void YRActionTimeline::gotoFrame(eng::Node* node) {
    // Binding comes first, so that frame 0 is applied to this node's tree. The result is the
    // opening pose, held still.
    startWithTarget(node);
    gotoFrameAndPause(0);
}

void YRActionTimeline::stopAllNodeAction(eng::Node* node) {
    forEachBindableNode(node, [this](eng::Node* child) {
        const int key = nodeActionKey(child);
        // Stops everything running on a matching node, including actions this timeline did not
        // start.
        if (key != 0 && hasTracksFor(key)) child->stopAllActions();
    });
}

// Keeps what plays within the named range. Tracks wholly outside it always go; framesOnly also
// trims the remaining ones. For a range of 10 to 20, a track with frames 0 and 5 is removed, while
// one with 5, 15 and 25 stays and is trimmed to 15 if framesOnly is set. A null or unknown name
// changes nothing.
void YRActionTimeline::removeOtherAnimationTimeline(const char* name, bool framesOnly) {
    const eng::timeline::AnimationInfo* range = name ? getAnimationInfo(name) : nullptr;
    if (!range) return;
    std::vector<Track*> outside;
    for (const auto& track : tracks_) {
        const auto& frames = track->getFrames();
        if (frames.empty()) continue;
        // Looking at the two ends is enough only while the frames are ordered by index. Empty
        // tracks were skipped above because they have no front or back.
        if (frames.back()->getFrameIndex() < range->startIndex || frames.front()->getFrameIndex() > range->endIndex) {
            outside.push_back(track.get());
            continue;
        }
        if (!framesOnly) continue;
        std::vector<Frame*> drop;
        for (const auto& frame : frames)
            if (frame->getFrameIndex() < range->startIndex || frame->getFrameIndex() > range->endIndex)
                drop.push_back(frame.get());
        // Removed in a second pass, since taking frames out during the loop above would disturb
        // the list it walks. The tracks in outside wait for the same reason.
        for (Frame* frame : drop) track->removeFrame(frame);
    }
    for (Track* track : outside) removeTrack(track);
}

// ---- position key frames ----

namespace {

template <class F>
void forEachPositionFrame(const std::vector<eng::RefPtr<Track>>& tracks, F&& visit) {
    for (const auto& track : tracks)
        for (const auto& frame : track->getFrames())
            if (auto* position = dynamic_cast<PositionFrame*>(frame.get())) visit(*track, *position);
}

}  // namespace

// Moves a path drawn around the origin to where the node stands: with the node at (100, 50), a
// frame at (10, 0) becomes (110, 50). The offset is added on each call, so a second call shifts
// the path again.
void YRActionTimeline::setPositionFrameRelative(eng::Node* node) {
    if (node) setPositionFrameOffset(node->getPosition());
}

void YRActionTimeline::setPositionFrameOffset(const eng::Vec2& offset) {
    // Applies to every track, whichever node it drives.
    forEachPositionFrame(tracks_, [&](Track&, PositionFrame& frame) { frame.setPosition(frame.getPosition() + offset); });
}

void YRActionTimeline::setPositionFrameOffset(const std::string& nodeName, const eng::Vec2& offset) {
    forEachPositionFrame(tracks_, [&](Track& track, PositionFrame& frame) {
        // Tracks not yet bound have no name to compare and are passed over, so this needs
        // startWithTarget or gotoFrame first. Nodes that share the name are all shifted.
        if (track.getNode() && track.getNode()->getName() == nodeName) frame.setPosition(frame.getPosition() + offset);
    });
}

void YRActionTimeline::setFirstKeyframePosition() {
    for (const auto& track : tracks_) {
        if (!track->getNode()) continue;
        for (const auto& frame : track->getFrames()) {
            if (auto* position = dynamic_cast<PositionFrame*>(frame.get())) {
                // The motion then starts from wherever the node is now, without a jump. Only the
                // first position frame changes, whatever its frame index.
                position->setPosition(track->getNode()->getPosition());
                break;
            }
        }
    }
}

void YRActionTimeline::setLastKeyframePosition(const eng::Vec2& position) {
    for (const auto& track : tracks_) {
        PositionFrame* last = nullptr;
        for (const auto& frame : track->getFrames())
            if (auto* p = dynamic_cast<PositionFrame*>(frame.get())) last = p;
        // No bound node is needed, and every track with position frames receives the same end
        // point.
        if (last) last->setPosition(position);
    }
}

void YRActionTimeline::setKeyframePosition(int index, const eng::Vec2& position) {
    for (const auto& track : tracks_) {
        int seen = 0;
        for (const auto& frame : track->getFrames()) {
            auto* p = dynamic_cast<PositionFrame*>(frame.get());
            if (!p) continue;
            // The index counts position frames from 0 and is not a frame number: with frames at 0,
            // 30 and 60, index 1 changes the one at 30. A negative or too large index matches
            // nothing.
            if (seen++ == index) {
                p->setPosition(position);
                break;
            }
        }
    }
}

float YRActionTimeline::getAnimationDuration(const char* name) const {
    // A null or empty name means the whole timeline; an unknown one gives 0.
    int frames = duration_;
    if (name && *name) {
        const eng::timeline::AnimationInfo* range = getAnimationInfo(name);
        if (!range) return 0.0f;
        frames = range->endIndex - range->startIndex;
    }
    if (speed_ <= 0.0f) return 0.0f;  // reading refuses such speeds; never divide by one
    // Seconds at 60 frames each, shortened by the speed: a range from 30 to 90 at speed 2 lasts 60
    // / 120 = 0.5.
    return static_cast<float>(frames) / (60.0f * speed_);
}

// ---- reading ----

YRActionTimeline* YRActionTimeline::createActionTimeline(const JsonValue& content) {
    const JsonValue* animation = json::getObject(content, "Animation");
    if (!animation) return nullptr;
    const int duration = json::getInt(*animation, "Duration", 0);
    // A layout without a playable animation gives null, so callers have to expect that.
    if (duration < 1) return nullptr;
    float speed = json::getFloat(*animation, "Speed", 1.0f);
    // Written as a negation so that NaN is caught too.
    if (!(speed > 0.0f)) {
        // A timeline that never moves would hold up whatever waits for its end.
        eng::logWarn("YRUtils", "%s: %s %g", "YRActionTimeline", "\"Speed\" must be above 0, read as 1:", speed);
        speed = 1.0f;
    }
    YRActionTimeline* timeline = create();
    timeline->setDuration(duration);
    timeline->setTimeSpeed(speed);
    // The named ranges sit beside "Animation", not inside it as the tracks do.
    for (const JsonValue& entry : json::items(json::find(content, "AnimationList"))) {
        eng::timeline::AnimationInfo info;
        info.name = json::getString(entry, "Name");
        info.startIndex = json::getInt(entry, "StartIndex", 0);
        info.endIndex = json::getInt(entry, "EndIndex", 0);
        timeline->addAnimationInfo(info);
    }
    for (const JsonValue& entry : json::items(json::find(*animation, "Timelines")))
        if (Track* track = readTimeline(entry)) timeline->addTrack(track);
    return timeline;
}

// Each row pairs a property name with the function that reads its frames. The reader fills in only
// the value, and the loop below adds what all frames share. An unlisted property gives null, and
// the caller drops that track while keeping the rest.
Track* YRActionTimeline::readTimeline(const JsonValue& entry) {
    using Reader = Frame* (*)(const JsonValue&);
    struct Row {
        const char* property;
        Reader read;
    };
    static const Row kRows[] = {
        {"VisibleForFrame", &readVisibleFrame}, {"Position", &readPositionFrame},
        {"Scale", &readScaleFrame},             {"RotationSkew", &readRotationSkewFrame},
        {"CColor", &readColorFrame},            {"FrameEvent", &readEventFrame},
        {"FileData", &readTextureFrame},        {"Alpha", &readAlphaFrame},
        {"AnchorPoint", &readAnchorPointFrame}, {"ZOrder", &readZOrderFrame},
        {"ActionValue", &readInnerActionFrame},
    };
    const std::string property = json::getString(entry, "Property");
    Reader read = nullptr;
    for (const Row& row : kRows)
        if (property == row.property) read = row.read;
    if (!read) return nullptr;
    Track* track = Track::create();
    track->setActionTag(json::getInt(entry, "ActionTag", 0));
    for (const JsonValue& object : json::items(json::find(entry, "Frames"))) {
        Frame* frame = read(object);
        if (!frame) continue;
        frame->setFrameIndex(json::getInt(object, "FrameIndex", 0));
        frame->setTween(json::getBool(object, "Tween", true));
        readFrameEasingData(frame, object);
        track->addFrame(frame);
    }
    return track;
}

// Without "EasingData" the frame keeps the easing it was created with. Otherwise the curve points
// are flattened in order, so (0.2, 0) and (0.8, 1) become 0.2, 0, 0.8, 1. They are not cut to two
// decimals as positions are.
void YRActionTimeline::readFrameEasingData(Frame* frame, const JsonValue& object) {
    const JsonValue* easing = json::getObject(object, "EasingData");
    if (!easing) return;
    frame->setTweenType(json::getInt(*easing, "Type", 0));
    std::vector<float> params;
    // The points sit on the frame itself, beside "EasingData".
    for (const JsonValue& point : json::items(json::find(object, "Points"))) {
        params.push_back(json::getFloat(point, "X"));
        params.push_back(json::getFloat(point, "Y"));
    }
    // Points inside "EasingData" count only if the frame has none of its own, so the two lists are
    // never mixed.
    if (params.empty()) {
        for (const JsonValue& point : json::items(json::find(*easing, "Points"))) {
            params.push_back(json::getFloat(point, "X"));
            params.push_back(json::getFloat(point, "Y"));
        }
    }
    frame->setEasingParams(params);
}

Frame* YRActionTimeline::readVisibleFrame(const JsonValue& object) {
    auto* frame = eng::timeline::VisibleFrame::create();
    frame->setVisible(json::getBool(object, "Value", true));
    return frame;
}

Frame* YRActionTimeline::readPositionFrame(const JsonValue& object) {
    auto* frame = PositionFrame::create();
    // Cut in the same way as readPoint does, so equal numbers in a node and in its frames stay
    // equal after reading.
    frame->setPosition(eng::Vec2(json2x::readCut(object, "X"), json2x::readCut(object, "Y")));
    return frame;
}

Frame* YRActionTimeline::readScaleFrame(const JsonValue& object) {
    auto* frame = eng::timeline::ScaleFrame::create();
    frame->setScale(json2x::readCut(object, "X"), json2x::readCut(object, "Y"));
    return frame;
}

Frame* YRActionTimeline::readRotationSkewFrame(const JsonValue& object) {
    auto* frame = eng::timeline::RotationSkewFrame::create();
    frame->setSkew(json2x::readCut(object, "X"), json2x::readCut(object, "Y"));
    return frame;
}

Frame* YRActionTimeline::readColorFrame(const JsonValue& object) {
    auto* frame = eng::timeline::ColorFrame::create();
    frame->setColor(json2x::readColor(object, "Color"));
    return frame;
}

Frame* YRActionTimeline::readEventFrame(const JsonValue& object) {
    auto* frame = eng::timeline::EventFrame::create();
    frame->setEvent(json::getString(object, "Value"));
    return frame;
}

Frame* YRActionTimeline::readTextureFrame(const JsonValue& object) {
    auto* frame = eng::timeline::TextureFrame::create();
    if (const JsonValue* file = json::getObject(object, "TextureFile")) {
        // A "Normal" file is named by its own path; any other type, or none, takes the "Plist"
        // name.
        frame->setTextureName(json::getString(*file, "Type") == "Normal" ? json::getString(*file, "Path")
                                                                          : json::getString(*file, "Plist"));
    }
    return frame;
}

Frame* YRActionTimeline::readAlphaFrame(const JsonValue& object) {
    auto* frame = eng::timeline::AlphaFrame::create();
    // Clamped before the cast, because 256 would wrap to 0 and make the node invisible.
    frame->setAlpha(static_cast<uint8_t>(std::clamp(json::getInt(object, "Value", 255), 0, 255)));
    return frame;
}

Frame* YRActionTimeline::readAnchorPointFrame(const JsonValue& object) {
    auto* frame = eng::timeline::AnchorPointFrame::create();
    frame->setAnchorPoint(eng::Vec2(json2x::readCut(object, "X"), json2x::readCut(object, "Y")));
    return frame;
}

Frame* YRActionTimeline::readZOrderFrame(const JsonValue& object) {
    auto* frame = eng::timeline::ZOrderFrame::create();
    frame->setZOrder(json::getInt(object, "Value", 0));
    return frame;
}

Frame* YRActionTimeline::readInnerActionFrame(const JsonValue& object) {
    auto* frame = YRInnerActionFrame::create();
    const std::string type = json::getString(object, "InnerActionType");
    // An unknown or missing type falls back to SingleFrame, which shows the frame index read
    // below.
    frame->setInnerActionType(type == "LoopAction"     ? eng::timeline::InnerActionFrame::LoopAction
                              : type == "NoLoopAction" ? eng::timeline::InnerActionFrame::NoLoopAction
                                                       : eng::timeline::InnerActionFrame::SingleFrame);
    frame->setSingleFrameIndex(json::getInt(object, "SingleFrameIndex", 0));
    // The key is matched exactly as spelled here. A frame without it gets the name that stands for
    // all animations.
    frame->setAnimationName(json::getString(object, "CurrentAniamtionName", eng::timeline::kAllAnimationsName));
    frame->setEnterWithName(true);
    return frame;
}
