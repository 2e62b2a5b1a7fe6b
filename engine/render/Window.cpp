/*
 * Opens a window with an OpenGL ES 3.0 context through SDL and turns SDL's events into a focus
 * flag and a close flag. A window comes only from create(), which hands out an object with both
 * handles set, so the other methods use them unchecked. Events passed to handleEvent() update the
 * flags, and present() follows the drawing of each frame. The destructor gives back the context,
 * the window and the video subsystem.
 */
#include "engine/render/Window.h"

#include <algorithm>
#include <string_view>

#include <SDL.h>
#include <fmt/format.h>

namespace qf {
namespace {

// SDL's drivers that show nothing: chosen on their own only when no display is there (an ssh
// session without X), where a window would run invisibly until killed.
bool invisibleDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// Held keys send repeated key-down events; without the repeat test, full screen would flip back
// and forth while the key is down.
bool fullScreenKey(const SDL_KeyboardEvent& key) {
  if (key.repeat) return false;
  const SDL_Keycode k = key.keysym.sym;
  return k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0);
}

}  // namespace

void Window::showError(const std::string& title, const std::string& message) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

Result<std::unique_ptr<Window>> Window::create(const WindowDesc& desc) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{fmt::format("no display is available ({})", SDL_GetError())};
  // SDL_GetHint also reads the environment, so a null hint means nobody named a driver and SDL
  // picked this one itself.
  if (const char* driver = SDL_GetCurrentVideoDriver(); SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr && driver && invisibleDriver(driver)) {
    // No Window exists yet whose destructor would undo the successful initialisation above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Error{"no display is available"};
  }
  // SDL reads these attributes while it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own (multisampled) target
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width,
                                desc.height, flags);
  if (!w->window_) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Error{fmt::format("cannot open a window: {}", why)};
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  // Returning destroys `w`, which closes the window and shuts video down; the message is formatted
  // first, while SDL's error text is still current.
  if (!w->context_) return Error{fmt::format("cannot create an OpenGL ES 3.0 context: {}", SDL_GetError())};
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The swap interval applies to the current context, hence after SDL_GL_MakeCurrent.
  SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::desktopSize() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return {0, 0};
  return {mode.w, mode.h};
}

void Window::setSize(int width, int height) {
  if (width < 1 || height < 1) return;
  SDL_SetWindowSize(window_, width, height);
  // A display index of -1 (unknown) becomes 0, the first display.
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void Window::setFullScreen(bool fullScreen) { SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

// SDL's desktop full-screen value includes the plain full-screen bit, so a non-zero result covers
// both modes.
bool Window::fullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

bool Window::handleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    closeRequested_ = true;
    return true;
  }
  // Tested before the window id check below; the answer is false because switching modes does not
  // end the program.
  if (e.type == SDL_KEYDOWN && fullScreenKey(e.key)) {
    setFullScreen(!fullScreen());
    return false;
  }
  if (e.type != SDL_WINDOWEVENT || e.window.windowID != SDL_GetWindowID(window_)) return false;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      closeRequested_ = true;
      return true;
    // A web page's hidden tab arrives as a hidden window.
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      focused_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      focused_ = true;
      break;
    default:
      break;
  }
  return false;
}

void Window::present() { SDL_GL_SwapWindow(window_); }

}  // namespace qf
