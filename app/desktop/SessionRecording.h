#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/RawInput.h"

namespace eng {
class EventListener;
}

namespace app {

// A session's touches and keys by frame, with the seed and window size that make
// a replay frame-exact. Stored as text, one event a line:
//
//   pelmora-recording 1
//   seed 1766700000
//   window 1363 768
//   step 17 0.021300          frame 17 lasted this long (only when not 1/60 s)
//   17 begin 0 640.0 384.0    frame, kind, then finger id, x, y per finger (pixels)
//   17 claim play             who took the touch started on the line above
//   20 end 0 640.0 384.0
//   31 key back down
//   32 cancel-all
//   end 250                   the last frame of the session
struct SessionRecording {
    struct Entry {
        int frame = 0;
        eng::RawInput input;
        std::vector<std::string> claims;  // begins only: node names, in claim order
    };

    long seed = 0;
    int windowWidth = 1363;  // pixels
    int windowHeight = 768;
    int endFrame = 0;
    std::vector<Entry> entries;        // in frame order
    std::map<int, double> frameSteps;  // seconds, for frames that were not 1/60 s

    std::string toText() const;
    // nullopt with `*error` naming the line on anything it cannot read.
    static std::optional<SessionRecording> fromText(const std::string& text, std::string* error);

    bool save(const std::string& path, std::string* error) const;
    static std::optional<SessionRecording> load(const std::string& path, std::string* error);
};

// What names a touch's claimer in a recording: the names of the node and its
// named ancestors, outermost first ("homepage/play"), or "?" for none.
std::string claimerName(eng::EventListener& listener);

}  // namespace app
