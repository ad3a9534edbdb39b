#pragma once

namespace eng {

// Lets go of everything that holds GL objects — scenes, sprite frames,
// textures, programs and the renderer — so the context can go after it.
void shutDownRendering();

}  // namespace eng
