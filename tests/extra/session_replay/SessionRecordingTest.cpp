/*
 * Checks the text form of a recorded input session in both directions. A full recording is parsed
 * by fromText, inspected field by field and written out by toText, which must give the same bytes.
 * A table of damaged texts then goes through fromText, which must return nothing and fill in the
 * error string. No window or engine loop is needed, since both sides work on strings alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "SessionRecording.h"

namespace {

using app::SessionRecording;

// The round trip compares text, so the numbers must be spelled the way toText writes them: one
// decimal for positions, six for step lengths. Claim lines carry the frame of the begin line they
// follow.
const char* const kFullRecording =
    "pelmora-recording 1\n"
    "seed 1766700000\n"
    "window 1280 800\n"
    "step 3 0.021300\n"
    "17 begin 0 640.0 384.5 1 10.0 20.0\n"
    "17 claim homepage/play\n"
    "17 claim ?\n"
    "18 move 0 641.0 385.0\n"
    "20 end 0 641.0 385.0\n"
    "20 cancel 1 10.0 20.0\n"
    "31 key back down\n"
    "32 key menu up\n"
    "33 cancel-all\n"
    "step 40 0.250000\n"
    "end 40\n";

TEST(SessionRecording, ARecordingReadsBackToTheSameText) {
    std::string error;
    auto recording = SessionRecording::fromText(kFullRecording, &error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->seed, 1766700000);
    EXPECT_EQ(recording->windowWidth, 1280);
    EXPECT_EQ(recording->endFrame, 40);
    // Begin, move, end, cancel, two keys and cancel-all make seven; claims are stored in their
    // begin entry, and step lines are not counted as entries.
    ASSERT_EQ(recording->entries.size(), 7u);
    // The begin line holds groups of finger id, x and y, here fingers 0 and 1.
    EXPECT_EQ(recording->entries[0].input.fingers.size(), 2u);
    EXPECT_EQ(recording->entries[0].claims, (std::vector<std::string>{"homepage/play", "?"}));
    EXPECT_EQ(recording->entries[4].input.key, eng::KeyCode::Back);
    EXPECT_TRUE(recording->entries[4].input.pressed);
    EXPECT_FALSE(recording->entries[5].input.pressed);
    EXPECT_EQ(recording->toText(), kFullRecording);
}

// Each damaged file is refused with the line that is wrong.
TEST(SessionRecording, DamagedFilesAreRefusedNamingTheLine) {
    // The error field is a fragment to be found in the message, so the rest of the wording may
    // change without breaking a case.
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "line 0: empty file"},
        {"another file", "hello\n", "line 1: not a session recording"},
        {"a newer version", "pelmora-recording 2\nend 1\n", "line 1: recording version 2"},
        {"cut off", "pelmora-recording 1\n5 begin 0 1.0 2.0\n", "no end line"},
        {"frames backwards", "pelmora-recording 1\n5 begin 0 1 2\n4 end 0 1 2\nend 9\n", "line 3: frames go backwards"},
        {"a finger without y", "pelmora-recording 1\n5 begin 0 1.0\nend 9\n", "line 2: a touch needs"},
        {"a finger at infinity", "pelmora-recording 1\n5 begin 0 inf 2\nend 9\n", "line 2"},
        {"a claim with no begin", "pelmora-recording 1\n5 claim play\nend 9\n", "line 2: a claim belongs"},
        {"an unknown event", "pelmora-recording 1\n5 jump 0 1 2\nend 9\n", "line 2: unknown event 'jump'"},
        {"a key neither down nor up", "pelmora-recording 1\n5 key back sideways\nend 9\n", "line 2: a key is"},
        {"a zero step", "pelmora-recording 1\nstep 3 0\nend 9\n", "line 2: step needs"},
        {"a huge window", "pelmora-recording 1\nwindow 99999 10\nend 9\n", "line 2: window needs"},
        {"events past the end", "pelmora-recording 1\n12 begin 0 1 2\nend 9\n", "events after the end frame"},
        {"text after the end", "pelmora-recording 1\nend 9\n10 begin 0 1 2\n", "line 3: text after the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The result is tested as a boolean and the message separately, so a refusal for the wrong
        // reason fails too.
        EXPECT_FALSE(SessionRecording::fromText(c.text, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
