#pragma once
// Window: the game's window and its OpenGL ES 3.0 context (SDL2).
//
// Portrait by default (432 x 936, a phone's 9:19.5), resizable and high-DPI aware: drawing uses
// the drawable size in pixels, which may be larger than the window size in screen points.
// Creating a window initialises SDL's video; headless runs never create one. One window per
// process. F11 and Alt+Enter switch desktop full screen on and off (the renderer letterboxes the
// frame into whatever size the window has).

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Result.h"

union SDL_Event;
struct SDL_Window;

namespace qf {

/// Window settings.
struct WindowDesc {
  std::string title = "Quillfen";
  /// Size in screen points.
  int width = 432;
  int height = 936;
  bool resizable = true;
  /// Not shown on screen (tests and offscreen captures; drawing works the same).
  bool hidden = false;
  /// Waits for the display's refresh when presenting (off for benchmarks).
  bool vsync = true;
};

class Window {
 public:
  /// Opens the window, centred on the desktop, with an OpenGL ES 3.0 context made current. Fails
  /// with SDL's reason when there is no suitable GL, and with a message beginning "no display"
  /// when there is no display: SDL would otherwise fall back to its invisible offscreen driver
  /// (unless SDL_VIDEODRIVER asks for it).
  [[nodiscard]] static Result<std::unique_ptr<Window>> create(const WindowDesc& desc);
  /// Shows `message` in the system's message box, with no window of ours needed, and returns once
  /// the player has closed it (at once when there is no display).
  static void showError(const std::string& title, const std::string& message);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Size of the window in screen points.
  [[nodiscard]] glm::ivec2 size() const;
  /// Size of the drawable area in pixels.
  [[nodiscard]] glm::ivec2 drawableSize() const;
  /// Size in pixels of the desktop of the display the window is on ({0, 0} when SDL cannot tell).
  [[nodiscard]] glm::ivec2 desktopSize() const;
  /// Resizes the window and centres it on its display again (screen points; values below 1 are
  /// ignored).
  void setSize(int width, int height);
  /// Switches desktop full screen on or off.
  void setFullScreen(bool fullScreen);
  [[nodiscard]] bool fullScreen() const;

  /// Updates the window state from an event (F11 and Alt+Enter switch full screen): returns true
  /// when the event asks the program to end (closing the window, or a quit request).
  bool handleEvent(const SDL_Event& event);
  /// False after the window lost the focus, was minimised or hidden, until it comes back.
  [[nodiscard]] bool focused() const { return focused_; }
  [[nodiscard]] bool closeRequested() const { return closeRequested_; }

  /// Shows the frame drawn into the default framebuffer.
  void present();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool focused_ = true;
  bool closeRequested_ = false;
};

}  // namespace qf
