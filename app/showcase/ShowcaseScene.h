#pragma once
#include "engine/scene/Scene.h"

namespace app {

// The engine showcase (--showcase): every kind of drawable node on one screen, for eyes and screenshots:
// sheet sprites, both kinds of label, clipping, particles, a render target
// painted with brush stamps, gradients, nine-slice panels, progress timers,
// shapes, a sprite batch and a parallax strip; a turning textured 3D model
// with its wire box and 3D lines in a column of their own. Its pictures are
// made in code, so it needs nothing from the resource pack.
class ShowcaseScene : public eng::Scene {
public:
    static ShowcaseScene* create();
    bool init() override;

protected:
    ShowcaseScene() = default;
    void addThreeDColumn(const eng::Rect& column);
    friend struct eng::Creator;
};

}  // namespace app
