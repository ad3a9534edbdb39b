/*
 * Plays through the homepage as a player would: the opening show, the buttons, the reset question,
 * the information dialog and the back key. open() enters a new homepage and stores it in home, and
 * the lookup helpers start from that pointer, so it has to be called before them. Taps go to world
 * positions worked out from the nodes themselves. Results are read from the loading flag, the
 * saved game state and the recorded device calls. Tests that need working buttons first let 5.6 s
 * pass for the opening show.
 */
#include <gtest/gtest.h>

#include "../support/PackSceneTest.h"
#include "Classes/common/ConfigLanguageSetting.h"
#include "Classes/common/TipDialog.h"
#include "Classes/game/P014_Homepage/P014_Homepage.h"
#include "engine/scene/View.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"
#include "framework/nodes/YRButton.h"
#include "framework/widgets/QVModalDialog.h"
#include "framework/widgets/QVToolbar.h"

namespace {

class Homepage : public PackSceneTest {
protected:
    // Every call replaces home, so buttons and layouts found on an earlier page must not be used
    // after it.
    P014_Homepage* open() {
        home = enter<P014_Homepage>(P014_Homepage::createScene(nullptr));
        return home;
    }
    // The controls live in three places: "play" in the layout, "reset" directly on the page, and
    // the others in the toolbar. Any name not listed ends up as the music button, so a mistyped
    // name does not give null.
    YRButton* control(const std::string& name) const {
        if (name == "play") return layout()->getSubButton("play");
        if (name == "reset") return dynamic_cast<YRButton*>(home->getChildByTag(P014_Homepage::kTagResetButton));
        const int tag = name == "info" ? P014_Homepage::kTagInfoButton
                        : name == "forParents" ? P014_Homepage::kTagForParents
                                               : QVToolbar::kTagMusic;
        return home->getToolbar()->getButtonByTag(tag);
    }
    YRLayerJson1x* layout() const {
        return dynamic_cast<YRLayerJson1x*>(home->getChildren().empty() ? nullptr : findLayout());
    }
    // Looks only at direct children and returns the first layout. The layout inside an open dialog
    // is not found here, since it hangs below the dialog node.
    eng::Node* findLayout() const {
        for (eng::Node* child : home->getChildren())
            if (dynamic_cast<YRLayerJson1x*>(child)) return child;
        return nullptr;
    }
    // Where a finger lands on a control once it has slid into place.
    eng::Vec2 restingCentre(YRButton* button) const {
        // The saved position is used because the button itself may still be waiting outside the
        // window. The anchor is then moved to the middle: with anchor (1, 0) and a size of 100 x
        // 60, the offset is (-50, +30).
        const eng::Size size = button->getContentSize() * button->getScale();
        const eng::Vec2 anchor = button->getAnchorPoint();
        const eng::Vec2 local = button->getSavedPosition() +
                                eng::Vec2((0.5f - anchor.x) * size.width, (0.5f - anchor.y) * size.height);
        return button->getParent()->convertToWorldSpace(local);
    }
    std::vector<QVModalDialog*> dialogs() const {
        std::vector<QVModalDialog*> found;
        for (eng::Node* child : home->getChildren())
            if (auto* dialog = dynamic_cast<QVModalDialog*>(child)) found.push_back(dialog);
        return found;
    }
    // Both kinds of dialog are QVModalDialog nodes, so the question is told apart by the type of
    // its content; an open information dialog gives null here.
    TipDialog* resetQuestion() const {
        for (QVModalDialog* dialog : dialogs())
            if (auto* tip = dynamic_cast<TipDialog*>(dialog->getContentNode())) return tip;
        return nullptr;
    }

    P014_Homepage* home = nullptr;
};

TEST_F(Homepage, NothingCanBeTappedBeforeTheOpeningShowEnds) {
    struct Case { const char* control; float tapAt; bool reacts; };
    // The times 5.3 s and 5.6 s enclose the end of the show. Each control is tried on both sides,
    // so one that wakes too early or stays dead is caught.
    const Case cases[] = {
        {"play", 1.0f, false}, {"play", 5.3f, false}, {"play", 5.6f, true},
        {"reset", 5.3f, false}, {"reset", 5.6f, true},
        {"info", 5.3f, false}, {"info", 5.6f, true},
        {"forParents", 5.3f, false}, {"forParents", 5.6f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " at " + std::to_string(c.tapAt));
        // Static, and set by the "play" case that succeeds; without this the next case would start
        // as if a scene change were under way.
        Loading::s_isLoading = false;
        bridge->calls.clear();
        ASSERT_NE(open(), nullptr);
        YRButton* button = control(c.control);
        ASSERT_NE(button, nullptr);
        robot.advance(c.tapAt);
        // An early tap goes to the place where the button will come to rest, not to where it is
        // now, so the result does not depend on how far it has slid.
        robot.tap(restingCentre(button));
        const std::string name = c.control;
        bool reacted = false;
        if (name == "play") reacted = Loading::s_isLoading;
        if (name == "reset") reacted = resetQuestion() != nullptr;
        if (name == "info") reacted = !dialogs().empty();
        if (name == "forParents") reacted = sent("void 63 |https://www.pelmora.example/parents");
        EXPECT_EQ(reacted, c.reacts);
        robot.advance(0.2f);
        // An empty scene takes the homepage away between cases, and the frame after it lets the
        // change happen before the next page is opened.
        eng::Director::getInstance()->replaceScene(eng::Scene::create());
        robot.frame();
    }
}

TEST_F(Homepage, ControlsSlideIntoTheirSavedPlacesAndTheLandscapeZoomsBack) {
    ASSERT_NE(open(), nullptr);
    // Taken before the show runs, so the end position is compared with the place noted at the
    // start.
    const eng::Vec2 layoutHome = layout()->getSavedPosition();
    EXPECT_FLOAT_EQ(layout()->getScale(), 2.0f) << "the show starts close up";
    for (const char* name : {"reset", "forParents", "info", "music"})
        EXPECT_NE(control(name)->getPosition(), control(name)->getSavedPosition()) << name << " waits outside";
    robot.advance(5.6f);
    for (const char* name : {"reset", "forParents", "info", "music"}) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(control(name)->getPositionX(), control(name)->getSavedPosition().x, 0.01f);
        EXPECT_NEAR(control(name)->getPositionY(), control(name)->getSavedPosition().y, 0.01f);
        EXPECT_TRUE(control(name)->isEnabled());
    }
    EXPECT_FLOAT_EQ(layout()->getScale(), layout()->getSavedScale());
    EXPECT_EQ(layout()->getPosition(), layoutHome);
    EXPECT_TRUE(layout()->getSubSkeleton("dog")->isVisible()) << "the whole family is there";
}

TEST_F(Homepage, TheMusicButtonSitsFurtherInOnASmallScreen) {
    struct Case { const char* device; eng::Vec2 place; };
    // The anchor (1, 0) makes the place the button's lower right corner: x is 1203 on the small
    // screen and 1248 on the tablet, 45 units apart.
    const Case cases[] = {{"iPhone6", {1363 - 160, 20}}, {"Android_tablet", {1363 - 115, 25}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        YRUtils::resetBridgeState();
        // Has to be set before open(), because the button's place is already decided when the page
        // has been built.
        bridge->answers[33] = c.device;
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(control("music")->getSavedPosition(), c.place);
        EXPECT_EQ(control("music")->getAnchorPoint(), eng::Vec2(1, 0));
    }
}

TEST_F(Homepage, ResetYesErasesProgressAndKeepsLanguageSoundAndNecklet) {
    struct Case { const char* answer; bool erased; };
    const Case cases[] = {{"yes", true}, {"no", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        GameManager* game = GameManager::getInstance();
        // The values set here differ from those expected after a reset, which are progress 0, car
        // colour "V" and hairpin 1. A reset that did nothing, or one that ran on "no", would
        // therefore show.
        game->setGameProgress(6);
        game->setJigsawStatus(2, 17);
        game->addJigsawCountOnMiniGame(GameNumber::Baggage);
        game->setCarColor("R");
        game->setGirlHairpin(3);
        ConfigLanguageSetting::instance()->setCurLanguage(2);
        // From here on come the settings that must survive either answer.
        YRUtils::setIsBGMusicMute(true);
        YRUtils::setIsEffectMute(true);
        store->setStringForKey("necklet", "game/p003/necklet2.png");

        ASSERT_NE(open(), nullptr);
        robot.advance(5.6f);
        robot.tap(restingCentre(control("reset")));
        TipDialog* question = resetQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_FALSE(control("reset")->isEnabled()) << "no second question while one is up";
        robot.advance(0.6f);
        robot.tap(question->getSubButton(c.answer)->getPositionWorld());
        robot.advance(0.1f);

        EXPECT_TRUE(control("reset")->isEnabled()) << "both answers give the button back";
        // Comparing the test for the starting value with c.erased covers both answers in one line:
        // true for "yes", false for "no".
        EXPECT_EQ(game->getGameProgress() == 0, c.erased);
        EXPECT_EQ(!game->getJigsawStatus(2, 17), c.erased);
        EXPECT_EQ(game->getJigsawCountOnMiniGame(GameNumber::Baggage) == 0, c.erased);
        EXPECT_EQ(game->getCarColor() == "V", c.erased);
        EXPECT_EQ(game->getGirlHairpin() == 1, c.erased);
        // The default of -1 tells an erased key apart from the stored language 2.
        EXPECT_EQ(store->getIntegerForKey("LanguageType", -1), 2);
        EXPECT_TRUE(YRUtils::getIsBGMusicMute());
        EXPECT_TRUE(YRUtils::getIsEffectMute());
        EXPECT_EQ(store->getStringForKey("necklet"), "game/p003/necklet2.png");

        robot.advance(1.0f);  // the question has gone
        robot.tap(restingCentre(control("reset")));
        EXPECT_NE(resetQuestion(), nullptr) << "the button asks again";
        robot.advance(1.0f);
        // Drops the language object, so the choice made in this case is not carried on in memory.
        ConfigLanguageSetting::release();
    }
}

TEST_F(Homepage, TheResetButtonNeverOpensTwoQuestions) {
    ASSERT_NE(open(), nullptr);
    robot.advance(5.6f);
    // Calls the handler directly, past the disabled button, and twice with no frame between, so
    // the handler itself has to refuse the second question.
    home->onResetButtonClick(nullptr, nullptr);
    home->onResetButtonClick(nullptr, nullptr);
    EXPECT_EQ(dialogs().size(), 1u);
}

TEST_F(Homepage, TheGirlWearsHerSavedHairpinOnItsBone) {
    GameManager::getInstance()->setGirlHairpin(2);
    ASSERT_NE(open(), nullptr);
    YRSkeletonAnimation* girl = layout()->getSubSkeleton("girl");
    ASSERT_NE(girl, nullptr);
    // The hairpin is a child of the girl's parent and not of the girl, so it does not follow her
    // bone by itself; its place is compared with the bone's world position below.
    auto* hairpin = dynamic_cast<YRSprite*>(girl->getParent()->getChildByTag(P014_Homepage::kTagHairpin));
    ASSERT_NE(hairpin, nullptr);
    EXPECT_EQ(hairpin->getOpacity(), 0) << "it fades in with the girl";
    robot.advance(5.6f);
    EXPECT_EQ(hairpin->getOpacity(), 255);
    const eng::Vec2 bone = girl->getBoneWorldPosition("hairpin");
    EXPECT_NEAR(hairpin->getPositionWorld().distance(bone), 0.0f, 1.0f);
}

TEST_F(Homepage, TheInformationDialogOffersContactAndRatingAndCloses) {
    // The answer the device gives to question 18 reappears as "V2.1" in the contact call, so it is
    // set before the page is opened.
    bridge->answers[18] = "2.1";
    ASSERT_NE(open(), nullptr);
    robot.advance(5.6f);
    robot.tap(restingCentre(control("info")));
    ASSERT_EQ(dialogs().size(), 1u);
    auto* info = dynamic_cast<YRLayerJson1x*>(dialogs().front()->getContentNode());
    ASSERT_NE(info, nullptr);
    robot.advance(0.6f);
    EXPECT_FALSE(info->getSubNode("likeUs")->isVisible());
    // A larger y is higher up, so contact stands above rating.
    EXPECT_GT(info->getSubNode("contactUs")->getPositionY(), info->getSubNode("rateUs")->getPositionY());

    struct Case { const char* button; const char* call; };
    const Case cases[] = {
        {"contactUs", "void 2 support@pelmora.example|Feedback about Pelmora!(Android) V2.1"},
        {"rateUs", "void 23 ,If you like this game please rate it to keep free updates coming. Thanks!,"
                   "https://play.google.com/store/apps/details?id=com.pelmora.seasidetrip,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A node's position counts from its parent, so the parent converts it to the world
        // position that a tap needs.
        robot.tap(info->getSubNode(c.button)->getParent()->convertToWorldSpace(info->getSubNode(c.button)->getPosition()));
        // The whole recorded line is compared, so a change in the wording, the separators or the
        // order of the arguments fails here; the last call is printed to show the difference.
        EXPECT_TRUE(sent(c.call)) << bridge->last();
    }
    robot.tap(info->getSubNode("close")->getParent()->convertToWorldSpace(info->getSubNode("close")->getPosition()));
    // Leaves time for the closing animation, as the dialog stays a child of the page until it has
    // removed itself.
    robot.advance(1.0f);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(Homepage, TheBackKeyAsksTheDeviceToLeave) {
    ASSERT_NE(open(), nullptr);
    // Half a second is well inside the opening show, so the back key has to work while the buttons
    // are still dead.
    robot.advance(0.5f);
    eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, true);
    eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, false);
    EXPECT_TRUE(sent("void 16 "));
}

}  // namespace
