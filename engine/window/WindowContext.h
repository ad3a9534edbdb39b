#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "engine/render/GLContext.h"
#include "engine/window/MouseFingers.h"

namespace eng {

class View;

// What a window reports back to the app besides touches and keys.
struct WindowCallbacks {
    std::function<void()> onQuit;
    std::function<void(bool active)> onActiveChanged;  // focus lost or minimised: false
    std::function<void(int width, int height)> onResized;  // after the view got the new frame size
    std::function<void()> onExposed;  // the window's picture must be drawn again
};

// An SDL2 window with a GLES2 context. Input goes to the view as touches in
// device pixels through MouseFingers (the mouse is a finger, Shift + press a
// pinching pair); Esc is the back key, F1 the menu key.
class WindowContext : public GLContext {
public:
    static std::unique_ptr<WindowContext> create(const ContextAttributes& attributes);
    ~WindowContext() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    GLuint getScreenFramebuffer() const override { return 0; }
    bool isHeadless() const override { return false; }

    // Handles every waiting event; false once the window was asked to close.
    bool pumpEvents(View& view, const WindowCallbacks& callbacks);

private:
    WindowContext() = default;
    static void send(View& view, const std::optional<MouseFingers::Event>& event);

    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    int width_ = 0;
    int height_ = 0;
    bool quit_ = false;
    MouseFingers fingers_;
};

}  // namespace eng
