/*
 * Drives YRUtils against a recording bridge and checks the traffic in both directions. Outgoing
 * calls are compared as recorded text; answers come back either at once, from the bridge's answers
 * table, or later, through YRUtils::onDeviceCallback. A late answer to a request waits for a
 * frame, so those tests run robot.frame() between feeding the answer and looking for it. YRUtils
 * is used through static calls and its state outlives a test, so a bridge is installed before each
 * one and removed after it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../fixtures/GLPackTest.h"
#include "../fixtures/RecordingDeviceBridge.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/Robot.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/View.h"
#include "framework/platform/YRUtils.h"

using testing_support::Robot;

namespace {

// The recording bridge installed for one test, with a clean pending slot.
struct InstalledBridge {
    InstalledBridge() {
        YRUtils::resetBridgeState();
        auto owned = std::make_unique<RecordingDeviceBridge>();
        // Taken before the move: ownership passes to YRUtils, while the tests still need a way to
        // read the recorded calls and preset answers.
        bridge = owned.get();
        YRUtils::setDeviceBridge(std::move(owned));
    }
    // Callbacks handed over by tests capture locals by reference, so one that is still pending
    // must not outlive its test.
    ~InstalledBridge() {
        YRUtils::resetBridgeState();
        YRUtils::setDeviceBridge(nullptr);
    }
    // Not owned; it points at the bridge YRUtils holds and is good only until the destructor takes
    // that one out.
    RecordingDeviceBridge* bridge = nullptr;
};

class DeviceBridge : public ::testing::Test {
protected:
    Robot robot;
    // Must stay above bridge, whose initializer reads it, and below robot, so that the device
    // bridge is removed while the robot still exists.
    InstalledBridge installed;
    RecordingDeviceBridge* bridge = installed.bridge;
};

TEST_F(DeviceBridge, EveryOperationSendsItsNumberAndText) {
    // Fills the callback parameter; these cases look only at what is sent.
    const auto noAnswer = [](int, const std::string&) {};
    struct Case { const char* name; std::function<void()> call; const char* sent; };
    // The text is the kind of call, the action number, then the arguments. A callback call has one
    // more number, the caller's own: showMessageYesNo("Sure?", 5, ...) gives "callback 3 5 Sure?".
    // A null string is sent as empty text, a bool as 1 or 0, and a float with six decimals, so
    // 2.5f becomes 2.500000. Without arguments the space after the number remains, as in "void 14
    // ". Separators differ by action, some using bars and others commas. Both album and camera
    // picks share action 30 with showARCamera and are told apart by the last field.
    const Case cases[] = {
        {"openURL", [] { YRUtils::openURL("http://a.b/c"); }, "void 1 http://a.b/c"},
        {"sendEMail", [] { YRUtils::sendEMail("to@x", "Hi", "Body", "/p.jpg"); }, "void 2 to@x|Hi|Body|/p.jpg"},
        {"sendEMail without subject", [] { YRUtils::sendEMail("to@x", nullptr, "Body", "/p.jpg"); },
         "void 2 to@x||Body|/p.jpg"},
        {"yes/no", [&] { YRUtils::showMessageYesNo("Sure?", 5, noAnswer); }, "callback 3 5 Sure?"},
        {"yes/no with title", [&] { YRUtils::showMessageYesNo("T", "Sure?", 5, noAnswer); },
         "callback 3 5 T|Sure?"},
        {"message", [] { YRUtils::showMessage("Hi"); }, "callback 7 0 Hi"},
        {"message with title", [] { YRUtils::showMessage("T", "Hi"); }, "callback 7 0 T|Hi"},
        {"share photo", [] { YRUtils::sharePhoto("/a.jpg", "Look", "42"); }, "void 8 42|/a.jpg|Look"},
        {"start-up finished", [] { YRUtils::notifyStartupFinished(); }, "void 14 "},
        {"exit request", [] { YRUtils::requestExit(); }, "void 16 "},
        {"version", [] { YRUtils::getAppVersion(); }, "retstring 18 "},
        {"rating check", [] { YRUtils::checkRatingOnStartup(nullptr, "Rate", "http://s", true); },
         "void 22 ,Rate,http://s,1"},
        {"rating prompt", [] { YRUtils::promptForRating("T", "Rate", "http://s", false); },
         "void 23 T,Rate,http://s,0"},
        {"three buttons", [&] { YRUtils::showMessage3Button("T", "Q", "A", "B", nullptr, 9, noAnswer); },
         "callback 27 9 T|Q|A|B"},
        {"award", [] { YRUtils::showAwardDialog("a", "b"); }, "void 29 a|b"},
        {"AR camera", [&] { YRUtils::showARCamera(4, "t", true, false, true, false, noAnswer, true, "x"); },
         "callback 30 4 t|1|0|1|0|1|x"},
        {"album pick", [&] { YRUtils::selectPhotoFromDeviceAlbum(2, noAnswer, "1"); },
         "callback 30 2 |0|0|0|0|0|OPEN_ALBUM,1"},
        {"camera pick", [&] { YRUtils::selectPhotoFromDeviceCamera(2, noAnswer, "0"); },
         "callback 30 2 |0|0|0|0|0|OPEN_CAMERA,0"},
        {"back pressed", [] { YRUtils::backPressed(); }, "retstring 32 "},
        {"temporary folder", [] { YRUtils::getTemporaryFolderPath(); }, "retstring 40 "},
        {"start recording", [&] { YRUtils::talkingStartRecord(1, 2.5f, 3, true, 4, 6, noAnswer); },
         "callback 45 6 1.000000,2.500000,3.000000,1,4.000000"},
        {"stop recording", [] { YRUtils::talkingStopRecord(); }, "void 46 "},
        {"play last", [&] { YRUtils::talkingStartPlayLast(0.5f, 3, noAnswer); }, "callback 47 3 0.500000"},
        {"stop playing", [] { YRUtils::talkingStopPlaying(true); }, "void 48 1"},
        {"clear notifications", [] { YRUtils::clearAllLocalNotifications(); }, "void 49 "},
        {"add notification", [] { YRUtils::addLocalNotification("Play!", 60, "day", "e"); },
         "void 50 Play!|60.000000|day|e"},
        {"parents' page", [] { YRUtils::showForParentDialog("c", "u"); }, "void 63 c|u"},
        {"network", [] { YRUtils::isNetworkAvailable(); }, "retstring 64 "},
        {"uptime", [] { YRUtils::getSystemUptime(); }, "retstring 80 "},
        {"wifi", [] { YRUtils::isWifiNetworkAvailable(); }, "retstring 104 "},
        {"verification", [] { YRUtils::showVerificationDialog(12); }, "void 108 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        // One bridge serves the whole table, so the newest call is read before the next case adds
        // its own.
        EXPECT_EQ(bridge->last(), c.sent);
    }
}

TEST_F(DeviceBridge, AVideoIsAskedForInDevicePixelsAndAnsweredOnTheNextFrame) {
    eng::View* view = eng::Director::getInstance()->getView();
    view->setFrameSize(2000, 1536);  // scale 2; the cropped sides do not move the rectangles
    // NoBorder takes the larger of 2000/1363 (about 1.47) and 1536/768 (2), which makes the design
    // 2726 pixels wide in a frame of 2000.
    view->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NoBorder);
    std::vector<std::string> heard;
    YRUtils::playVideo("video/intro.mp4", [&](int code, const std::string& text) {
        heard.push_back(std::to_string(code) + " " + text);
    }, "once", eng::Rect(10, 20, 300, 200), eng::Rect(0, 0, 1363, 768));
    // Each rectangle is multiplied by 2, so 10,20,300,200 becomes 20,40,600,400. The 363 pixels
    // cropped on the left are not subtracted from x.
    EXPECT_EQ(bridge->last(), "callback 90 0 video/intro.mp4|once|20,40,600,400|0,0,2726,1536");
    EXPECT_EQ(YRUtils::getLastActionCallbackType(), 90);
    // Arguments are the result code, the text and the action being answered; the last has to be
    // the 90 that was sent.
    YRUtils::onDeviceCallback(1, "done", 90);
    EXPECT_TRUE(heard.empty()) << "never inside the entry point";
    robot.frame();
    EXPECT_EQ(heard, std::vector<std::string>{"1 done"});
}

TEST_F(DeviceBridge, AtOnceAnswersAreRead) {
    struct Case { const char* name; int action; const char* answer; std::function<bool()> check; };
    // The answer is preset under the action number before check() makes the call. "1yes" counts as
    // handled, so the reply need not be exactly "1", and an empty uptime reads as 0 instead of
    // failing.
    const Case cases[] = {
        {"back handled", 32, "1yes", [] { return YRUtils::backPressed(); }},
        {"back not handled", 32, "0", [] { return !YRUtils::backPressed(); }},
        {"network on", 64, "Y", [] { return YRUtils::isNetworkAvailable(); }},
        {"network off", 64, "N", [] { return !YRUtils::isNetworkAvailable(); }},
        {"uptime", 80, "123", [] { return YRUtils::getSystemUptime() == 123; }},
        {"empty uptime is 0", 80, "", [] { return YRUtils::getSystemUptime() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->answers[c.action] = c.answer;
        EXPECT_TRUE(c.check());
    }
}

TEST_F(DeviceBridge, LateAnswerArrivesOnTheNextTickInOneSlot) {
    std::vector<std::string> received;
    // The callback stays in place after its first answer: the later ones below reach the same
    // lambda without a new request.
    YRUtils::selectPhotoFromDeviceAlbum(1, [&](int code, const std::string& text) {
        received.push_back(std::to_string(code) + ":" + text);
    }, "0");

    YRUtils::onDeviceCallback(1, "/photos/a.jpg", 30);
    EXPECT_TRUE(received.empty()) << "never inside the entry point";
    robot.frame();
    EXPECT_EQ(received, std::vector<std::string>{"1:/photos/a.jpg"});

    // With two answers before one frame, the second overwrites the first, so only "2:second" is
    // heard. The extra frame shows that "first" was not queued behind it.
    YRUtils::onDeviceCallback(0, "first", 30);
    YRUtils::onDeviceCallback(2, "second", 30);
    robot.frame();
    robot.frame();
    EXPECT_EQ(received, (std::vector<std::string>{"1:/photos/a.jpg", "2:second"}));
}

TEST_F(DeviceBridge, AnswerAfterTheAskingSceneIsGoneIsDropped) {
    int calls = 0;
    eng::Node* asker = eng::Node::create();
    // Plays the part of a scene holding the node. create() leaves another reference with the
    // autorelease pool, so the node dies only after both the release and the frame below;
    // answering earlier would find it still alive.
    asker->retain();
    // Passing the asker ties the callback to that node's life. Without it, the lambda would have
    // no owner whose end could cancel it.
    YRUtils::showMessageYesNo("Q?", 1, [&](int, const std::string&) { ++calls; }, asker);
    asker->release();  // the scene went away before the answer
    robot.frame();     // and the pool let go of it
    YRUtils::onDeviceCallback(1, "", 3);
    robot.frame();
    EXPECT_EQ(calls, 0);
}

TEST_F(DeviceBridge, NamedEventsAndMemoryWarnings) {
    std::vector<std::string> events;
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "evt", [&](eng::EventCustom* e) { events.push_back(*static_cast<std::string*>(e->getUserData())); });
    // Action 56 splits its text at the comma: "evt" names the event and "abc" is the payload. No
    // frame is run before the check, because the event is dispatched inside the call, unlike an
    // answer to a request.
    YRUtils::onDeviceCallback(0, "evt,abc", 56);
    YRUtils::onDeviceCallback(0, ",abc", 56);  // no name: nothing
    EXPECT_EQ(events, std::vector<std::string>{"abc"});
}

TEST_F(DeviceBridge, TextRequestsFromTheDevice) {
    // Here the device asks and gets its text as the return value. Action 39 is answered with "1",
    // while 5 has no answer in this direction and gives empty text.
    EXPECT_EQ(YRUtils::onDeviceTextRequest(39), "1");
    EXPECT_EQ(YRUtils::onDeviceTextRequest(5), "");
}

TEST_F(DeviceBridge, DelayExecuteKeysAreNumberedAndBothRun) {
    int runs = 0;
    // Equal delays must still get different keys, or the second timer could not be told from the
    // first.
    const std::string first = YRUtils::delayExecute(0.5f, [&](float) { ++runs; });
    const std::string second = YRUtils::delayExecute(0.5f, [&](float) { ++runs; });
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind("_utilsTimer", 0), 0u);
    // Time adds up to 0.4, then 0.6, then 1.6 seconds: nothing is due at 0.4, both timers have
    // passed 0.5 at 0.6, and neither repeats by 1.6.
    robot.advance(0.4f);
    EXPECT_EQ(runs, 0);
    robot.advance(0.2f);
    EXPECT_EQ(runs, 2);
    robot.advance(1.0f);
    EXPECT_EQ(runs, 2) << "each runs once";
}

// Memory warnings need real textures, so a GL context and a small pack.
class MemoryWarning : public GLPackTest {
protected:
    // As a member it is built after the GL base class and removed before that base is destroyed.
    InstalledBridge installed;
};

TEST_F(MemoryWarning, Code15FreesOnlyUnheldTexturesWhateverTheAction) {
    writePicture("img/held.png", 4, 4, eng::Color4B(255, 0, 0, 255));
    writePicture("img/loose.png", 4, 4, eng::Color4B(0, 0, 255, 255));
    // The code 15 has to win over the action. Otherwise 30 would answer the pending pick, 56 would
    // raise the event "evt", and 16 is the number used for an exit request.
    for (int action : {30, 56, 16, 0}) {
        SCOPED_TRACE(action);
        eng::TextureCache* cache = eng::TextureCache::getInstance();
        // The sprite keeps the texture in use and the RefPtr keeps the sprite through the frames
        // below. Both go at the end of the round, so the next action starts with a new holder.
        eng::RefPtr<eng::Sprite> holder(eng::Sprite::createWithTexture(cache->addImage("img/held.png")));
        ASSERT_NE(cache->addImage("img/loose.png"), nullptr);
        int answers = 0;
        // Leaves a callback waiting, so a warning mistaken for an answer would be counted.
        YRUtils::selectPhotoFromDeviceAlbum(1, [&](int, const std::string&) { ++answers; }, "0");
        robot.frame();  // warnings arrive between frames, once the pool has let go
        YRUtils::onDeviceCallback(15, "evt,abc", action);
        robot.frame();
        EXPECT_EQ(cache->getTextureForKey("img/loose.png"), nullptr) << "nothing held it";
        EXPECT_EQ(cache->getTextureForKey("img/held.png"), holder->getTexture()) << "a sprite holds it";
        EXPECT_EQ(answers, 0) << "a memory warning is no answer";
        EXPECT_TRUE(eng::Director::getInstance()->getRunningScene()) << "and no exit";
    }
}

}  // namespace
