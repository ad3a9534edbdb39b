// The window's mouse-as-finger mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/window/MouseFingers.h"

using eng::MouseFingers;
using Phase = MouseFingers::Event::Phase;

namespace {

// One step of a scripted mouse sequence. For 'c' the position is ignored, because cancel() takes
// none; the cases write 0, 0 there.
struct Input {
    char what;  // 'p' press, 'P' shift-press, 'm' move, 'r' release, 'c' cancel (focus lost)
    float x, y;
};

// What one step must return. When sent is false the step must give no event, and the remaining
// fields are filler that is not compared.
struct Expected {
    bool sent;
    Phase phase;
    int count;
    float x0, y0, x1, y1;  // finger 1 only when count is 2
};

// Each case plays its inputs in order into one MouseFingers and compares the result of each step
// with the expected entry at the same index.
TEST(MouseFingers, SequencesGiveTheTouchesAFingerWould) {
    // A shift-press at x has its pivot k pixels to the left, at x - k, and the second finger is
    // the first one mirrored through that pivot. A press at 100 therefore puts finger 1 at 2 *
    // (100 - k) - 100 = 100 - 2k.
    constexpr float k = MouseFingers::kPinchPivotOffsetPx;
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        std::vector<Expected> expected;
    };
    // The pivot stays where the press put it while the pointer moves. After a press at (100, 50),
    // a release at (120, 40) puts finger 1 at x = 2 * (100 - k) - 120 and y = 2 * 50 - 40 = 60.
    const Case cases[] = {
        {"press, drag, release",
         {{'p', 10, 20}, {'m', 15, 25}, {'r', 16, 26}},
         {{true, Phase::Began, 1, 10, 20, 0, 0},
          {true, Phase::Moved, 1, 15, 25, 0, 0},
          {true, Phase::Ended, 1, 16, 26, 0, 0}}},
        {"moves with no button are not touches",
         {{'m', 1, 1}, {'r', 1, 1}},
         {{false, Phase::Moved, 0, 0, 0, 0, 0}, {false, Phase::Ended, 0, 0, 0, 0, 0}}},
        {"shift-press puts down a mirrored pair that spreads",
         {{'P', 100, 50}, {'m', 110, 50}, {'r', 120, 40}},
         {{true, Phase::Began, 2, 100, 50, 100 - 2 * k, 50},
          {true, Phase::Moved, 2, 110, 50, 2 * (100 - k) - 110, 50},
          {true, Phase::Ended, 2, 120, 40, 2 * (100 - k) - 120, 60}}},
        {"a second press while down changes nothing",
         {{'p', 5, 5}, {'P', 9, 9}, {'m', 6, 6}},
         {{true, Phase::Began, 1, 5, 5, 0, 0},
          {false, Phase::Began, 0, 0, 0, 0, 0},
          {true, Phase::Moved, 1, 6, 6, 0, 0}}},
        {"focus lost cancels where the finger was, and the release is dropped",
         {{'P', 100, 50}, {'m', 90, 50}, {'c', 0, 0}, {'r', 90, 50}, {'p', 1, 2}},
         {{true, Phase::Began, 2, 100, 50, 100 - 2 * k, 50},
          {true, Phase::Moved, 2, 90, 50, 2 * (100 - k) - 90, 50},
          {true, Phase::Cancelled, 2, 90, 50, 2 * (100 - k) - 90, 50},
          {false, Phase::Ended, 0, 0, 0, 0, 0},
          {true, Phase::Began, 1, 1, 2, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, since a button left down by one case would turn the next case's
        // press into a dropped one.
        MouseFingers fingers;
        // The loop below indexes both lists with the same i, so a case with unequal lists has to
        // stop here.
        ASSERT_EQ(c.inputs.size(), c.expected.size());
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "step " << i);
            const Input& in = c.inputs[i];
            std::optional<MouseFingers::Event> event;
            switch (in.what) {
                case 'p': event = fingers.press(in.x, in.y, false); break;
                case 'P': event = fingers.press(in.x, in.y, true); break;
                case 'm': event = fingers.move(in.x, in.y); break;
                case 'r': event = fingers.release(in.x, in.y); break;
                case 'c': event = fingers.cancel(); break;
            }
            const Expected& e = c.expected[i];
            // Fatal on purpose: the lines after it dereference the optional.
            ASSERT_EQ(event.has_value(), e.sent);
            if (!e.sent) continue;
            EXPECT_EQ(event->phase, e.phase);
            ASSERT_EQ(event->count, e.count);
            EXPECT_EQ(event->ids[0], 0);
            EXPECT_FLOAT_EQ(event->xs[0], e.x0);
            EXPECT_FLOAT_EQ(event->ys[0], e.y0);
            // With one finger the second slot is not read, so it may hold anything.
            if (e.count == 2) {
                EXPECT_EQ(event->ids[1], 1);
                EXPECT_FLOAT_EQ(event->xs[1], e.x1);
                EXPECT_FLOAT_EQ(event->ys[1], e.y1);
            }
        }
    }
}

}  // namespace
