#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace eng {
class Node;
}

namespace bot {

// Building the sandcastle: drags the shovel, then the bucket, onto the sand;
// on each scroll taps one castle piece and sweeps the scraper over that
// piece row by row until the next scroll opens; fills the flag with a colour
// and confirms it; takes the photo and closes it.
class SandcastlePlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }
    void tapMissed(const std::string& node) override;

private:
    bool scrape(PlayerContext& context, eng::Node* scraper);
    bool paintFlag(PlayerContext& context);

    int scrapedPiece_ = 0;  // the castle piece being swept, and the next row
    int nextRow_ = 0;
    bool flagConfirmed_ = false;
    bool photoTaken_ = false;
    bool closed_ = false;
    double photoSeenAt_ = -1;  // scene seconds
    int flagStep_ = 0;
    std::string waiting_ = "the shovel to slide in";
};

}  // namespace bot
