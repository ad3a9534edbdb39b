#pragma once
#include <GLES2/gl2.h>

namespace eng {

// True when the current context lists the extension.
bool hasGLExtension(const char* name);
// Attaches depth 24 + stencil 8 to the bound framebuffer (packed when the
// context has it, else depth 16 + stencil 8); the names go to the outputs.
bool createDepthStencil(int width, int height, GLuint* packed, GLuint* depth, GLuint* stencil);

}  // namespace eng
