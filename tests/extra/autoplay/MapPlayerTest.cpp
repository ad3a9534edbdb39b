#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/common/PBase.h"
#include "app/autoplay/PlayerContext.h"
#include "app/autoplay/players/MapPlayer.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace {

eng::Node* findIn(eng::Node* node, const std::string& name) {
    if (node->getName() == name) return node;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = findIn(child, name)) return found;
    return nullptr;
}

// A map reduced to what the map player looks at: the next stop and the
// photo layer a stray tap can open over it. Taps are recorded, not sent.
class FakeMap : public bot::PlayerContext {
public:
    FakeMap() : root_(eng::Node::create()) {
        eng::Node* stop = eng::Node::create();
        stop->setName("game006");
        stop->setContentSize(eng::Size(100, 100));
        root_->addChild(stop);
        photo_ = eng::Node::create();
        photo_->setVisible(false);
        eng::Node* close = eng::Node::create();
        close->setName(PBase::kSnapshotCloseName);
        photo_->addChild(close);
        root_->addChild(photo_);
        for (int game = 1; game <= 5; ++game) progress_.finishedGames.insert(game);
    }

    void showPhoto(bool shown) { photo_->setVisible(shown); }
    void at(double seconds) { now_ = seconds; }
    std::vector<std::string> taps;

    eng::Node* find(const std::string& name) const override { return findIn(root_.get(), name); }
    bool isTouchable(eng::Node* node) const override {
        if (!node) return false;
        for (eng::Node* n = node; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }
    eng::Vec2 worldCentre(eng::Node*) const override { return eng::Vec2(50, 50); }
    void tap(eng::Node* node) override { taps.push_back(node->getName()); }
    void tapAt(eng::Node* node, eng::Vec2) override { taps.push_back(node->getName()); }
    void drag(eng::Node* node, eng::Vec2) override { taps.push_back("drag " + node->getName()); }
    void dragThrough(eng::Node* node, const std::vector<eng::Vec2>&) override {
        taps.push_back("drag " + node->getName());
    }
    double sceneSeconds() const override { return now_; }
    const bot::RunProgress& progress() const override { return progress_; }
    bool canPlay(const std::string&) const override { return true; }
    std::mt19937& random() override { return random_; }

private:
    eng::RefPtr<eng::Node> root_;
    eng::Node* photo_ = nullptr;
    bot::RunProgress progress_;
    std::mt19937 random_{7};
    double now_ = 0;
};

// A stray tap took a photo just after the bot tapped the next stop; the photo
// swallowed that tap. The bot closes the photo (again if the first close is
// lost) and taps the stop again as soon as the map shows, not 15 s later.
TEST(MapPlayer, ClosesAStrayPhotoThenTapsTheStopAgain) {
    struct Step {
        double seconds;
        bool photoShown;
        const char* expectedTap;  // "" for none
    };
    const Step steps[] = {
        {3.5, false, "game006"},
        {4.0, true, "snapshotClose"},
        {5.0, true, ""},               // the close is given time to take
        {6.5, true, "snapshotClose"},  // it did not: tapped again
        {7.0, false, "game006"},       // the swallowed stop tap, made again at once
        {8.0, false, ""},              // and then left to take
    };
    FakeMap map;
    bot::MapPlayer player;
    for (const Step& step : steps) {
        SCOPED_TRACE("at " + std::to_string(step.seconds) + " s");
        map.at(step.seconds);
        map.showPhoto(step.photoShown);
        map.taps.clear();
        EXPECT_EQ(player.play(map), bot::ScenePlayer::Verdict::Playing);
        const std::string tapped = map.taps.empty() ? "" : map.taps.front();
        EXPECT_EQ(tapped, step.expectedTap);
        EXPECT_LE(map.taps.size(), 1u);
    }
}

}  // namespace
