#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace eng {
class Node;
}

namespace bot {

// Treating the hurt dog: cuts the net, finds the insect spot with the lens
// and taps the insects, steers the X-ray to the fracture and winds the
// bandage, mixes the recipe into the bottle and feeds the dog, glues and
// joins the necklet, puts a plaster on each wound.
class DogCarePlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }

private:
    bool playLensDialog(PlayerContext& context);
    bool playMedicineDialog(PlayerContext& context);
    bool playFixDialog(PlayerContext& context);
    bool playPlasterDialog(PlayerContext& context);
    bool playXray(PlayerContext& context);
    bool playBandage(PlayerContext& context);
    bool playTools(PlayerContext& context);
    bool waitAfter(PlayerContext& context, double seconds);
    void acted(PlayerContext& context, const std::string& waiting);

    bool started_ = false;  // the tool bars have slid in once
    double lastActionAt_ = -1e9;
    int glueStrokes_ = 0;
    int rollerStep_ = 0;
    std::string waiting_ = "the tool bars";
};

}  // namespace bot
