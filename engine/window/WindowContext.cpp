/*
 * Opens an SDL window with a GLES 2.0 context and turns SDL's event queue into touches, keys and
 * app callbacks. create makes the window, then the context, and the destructor frees them in the
 * opposite order. pumpEvents drains the queue, scales mouse positions to drawable pixels, runs
 * them through the MouseFingers state and lets send hand the result to the view. width_ and
 * height_ hold the drawable size, set in create and refreshed when the window changes size.
 */
#include <SDL2/SDL.h>

#include "engine/base/Log.h"
#include "engine/window/WindowContext.h"
#include "engine/scene/View.h"

namespace eng {
namespace {
constexpr const char* kTag = "Window";
}  // namespace

std::unique_ptr<WindowContext> WindowContext::create(const ContextAttributes& attributes) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        logError(kTag, "SDL video: %s", SDL_GetError());
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both; changing them later has no effect on this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    std::unique_ptr<WindowContext> self(new WindowContext());
    SDL_Window* window = SDL_CreateWindow(attributes.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          attributes.width, attributes.height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        logError(kTag, "cannot open a %dx%d window (%s); --headless runs without one", attributes.width,
                 attributes.height, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    self->window_ = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        logError(kTag, "no GLES 2.0 context: %s", SDL_GetError());
        return nullptr;  // the destructor closes the window
    }
    self->context_ = context;
    // Works on the current context, which is the one just created, since SDL_GL_CreateContext
    // makes it current. The glGetString calls below rely on that too.
    SDL_GL_SetSwapInterval(attributes.vsync ? 1 : 0);
    // On a high-DPI display the drawable can have more pixels than the requested width and height,
    // so the size is asked for and not copied from the attributes.
    SDL_GL_GetDrawableSize(window, &self->width_, &self->height_);
    logInfo(kTag, "window %dx%d, %s on %s", self->width_, self->height_,
            reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return self;
}

WindowContext::~WindowContext() {
    // The context goes before the window it was made for. Either pointer may still be null when
    // create gave up early, hence the checks.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowContext::makeCurrent() {
    // SDL reports success as 0, which becomes true here.
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) == 0;
}

void WindowContext::swapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void WindowContext::send(View& view, const std::optional<MouseFingers::Event>& event) {
    // An empty event means that the finger state did not change, so the view hears nothing.
    if (!event) return;
    using Phase = MouseFingers::Event::Phase;
    switch (event->phase) {
        case Phase::Began: view.handleTouchesBegin(event->count, event->ids, event->xs, event->ys); break;
        case Phase::Moved: view.handleTouchesMove(event->count, event->ids, event->xs, event->ys); break;
        case Phase::Ended: view.handleTouchesEnd(event->count, event->ids, event->xs, event->ys); break;
        case Phase::Cancelled: view.handleTouchesCancel(event->count, event->ids, event->xs, event->ys); break;
    }
}

bool WindowContext::pumpEvents(View& view, const WindowCallbacks& callbacks) {
    SDL_Window* window = static_cast<SDL_Window*>(window_);
    // Mouse positions are in window points; the view wants drawable pixels.
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window, &windowW, &windowH);
    // In a window 800 points wide with a 1600 pixel drawable the factor is 2, and a mouse at x 100
    // becomes pixel 200. A window size of 0 falls back to 1 to avoid dividing by zero.
    const float toPxX = windowW > 0 ? float(width_) / float(windowW) : 1.0f;
    const float toPxY = windowH > 0 ? float(height_) / float(windowH) : 1.0f;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                // The flag is not cleared here, so later calls return false as well. Events still
                // waiting behind this one are handled before the function returns.
                quit_ = true;
                if (callbacks.onQuit) callbacks.onQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                // The button event carries no modifier keys, so Shift is read from the keyboard
                // state. It counts only at the press: MouseFingers keeps the choice until the
                // gesture ends, even if Shift is let go midway.
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    send(view, fingers_.press(float(event.button.x) * toPxX, float(event.button.y) * toPxY,
                                              (SDL_GetModState() & KMOD_SHIFT) != 0));
                else
                    send(view, fingers_.release(float(event.button.x) * toPxX, float(event.button.y) * toPxY));
                break;
            case SDL_MOUSEMOTION:
                // Sent for each motion without checking the button, because move gives no event
                // while no finger is down.
                send(view, fingers_.move(float(event.motion.x) * toPxX, float(event.motion.y) * toPxY));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A held key makes SDL repeat the down event; skipping repeats gives the view one
                // press and one release.
                if (event.key.repeat) break;
                const bool pressed = event.type == SDL_KEYDOWN;
                if (event.key.keysym.sym == SDLK_ESCAPE) view.handleKey(KeyCode::Back, pressed);
                if (event.key.keysym.sym == SDLK_F1) view.handleKey(KeyCode::Menu, pressed);
                break;
            }
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The event's own numbers are in window points, so the pixel size is asked
                        // for again.
                        SDL_GL_GetDrawableSize(window, &width_, &height_);
                        view.setFrameSize(float(width_), float(height_));
                        if (callbacks.onResized) callbacks.onResized(width_, height_);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // The button may be let go where this window cannot see it, so the touch
                        // is ended now. Minimising can bring both events: the second cancel then
                        // finds no finger down and sends nothing, but onActiveChanged may be told
                        // false twice.
                        send(view, fingers_.cancel());
                        if (callbacks.onActiveChanged) callbacks.onActiveChanged(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        if (callbacks.onActiveChanged) callbacks.onActiveChanged(true);
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (callbacks.onExposed) callbacks.onExposed();
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    return !quit_;
}

}  // namespace eng
