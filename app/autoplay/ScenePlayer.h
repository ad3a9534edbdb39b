#pragma once
#include <string>

namespace bot {

class PlayerContext;

// Plays one scene by touches, as a child would: it looks at the scene's nodes
// by their layout names and asks the context for taps and drags. It never
// calls the scene and never writes settings. One small player per scene,
// in players/, listed in Players.cpp.
class ScenePlayer {
public:
    virtual ~ScenePlayer() = default;

    enum class Verdict {
        Playing,      // keep calling play()
        NothingLeft,  // the run is over: nothing more to play from here
    };
    // Called every frame while the scene runs and no gesture is under way.
    virtual Verdict play(PlayerContext& context) = 0;
    // What it waits for right now, for the message when the game stalls.
    virtual std::string waitingFor() const = 0;
    // The scene did not take a tap on that node (a child's stray finger had
    // changed what shows): a player that took the tap as done forgets it, so
    // its next play() makes it again.
    virtual void tapMissed(const std::string& node) { (void)node; }
};

}  // namespace bot
