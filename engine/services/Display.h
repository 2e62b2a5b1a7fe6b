#pragma once
// Display: the screen as the game sees it.
//
// - The screen resolution: the device's screen in pixels. A windowed run's renderer reports the
//   real screen with setScreenResolution(); headless runs keep a virtual screen (432 x 936,
//   portrait, by default) so the game's resolution logic runs exactly as on a phone.
// - The render resolution the game asks for (setResolution: size and full screen). The renderer
//   reads it, and its change counter, and applies it to the window; headless it is only stored.
//   It must be one the device can render: each side from 1 pixel up to the device's longest
//   frame side, which the renderer reports (a GL's texture and renderbuffer limits; headless,
//   the virtual device's, 16384 as on desktop GL and today's phones).
// - The local date and time as text, in the game's default form "MM/DD/YYYY HH:MM:SS" (24-hour
//   clock), from which screenshot names are made.
// - Screenshot requests: the game asks for a PNG at a path; the renderer drains the queue with
//   takeScreenshotRequests() after drawing the frame (afterLateUpdate). A request nobody served by the end of the
//   frame (a headless run has no renderer) is dropped with one warning line, so requests never
//   pile up.
//
// An EngineModule so behaviours reach it with engine().module<Display>(); it works without an
// engine too (then nothing drops unserved requests).

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"

namespace qf {

/// A size in pixels.
struct Resolution {
  int width = 0;   ///< pixels
  int height = 0;  ///< pixels
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

/// Display settings.
struct DisplayDesc {
  /// The (virtual) screen until a renderer reports the real one, pixels.
  Resolution screen{432, 936};
  /// The longest frame side the (virtual) device renders until a renderer reports its own, pixels.
  int maxFrameSide = 16384;
  /// Folder that relative screenshot paths are resolved against; empty: the working folder.
  std::filesystem::path screenshotRoot{};
};

class Display : public EngineModule {
 public:
  /// A display with the given (virtual) screen; the render resolution starts as the screen's.
  explicit Display(DisplayDesc desc = {});

  /// The device's screen resolution in pixels (the virtual screen when headless).
  [[nodiscard]] Resolution screenResolution() const { return screen_; }
  /// The largest portrait frame of `heightPerWidth` (height / width, at least 1) that fits in
  /// `area`: how a desktop stands in for a phone's screen. A degenerate area gives {0, 0}.
  [[nodiscard]] static Resolution portraitFit(Resolution area, float heightPerWidth);
  /// Records the real screen size (called by the renderer). Sizes below 1 are ignored.
  void setScreenResolution(Resolution screen);

  /// The longest frame side the device renders, in pixels.
  [[nodiscard]] int maxFrameSide() const { return maxFrameSide_; }
  /// Records the device's longest frame side (called by the renderer). 0 or less: no limit.
  void setMaxFrameSide(int pixels);
  /// Whether the device can render a frame of `r`: each side from 1 to maxFrameSide().
  [[nodiscard]] bool canRender(Resolution r) const;
  /// `r` scaled down, keeping its shape, until the device can render it (unchanged if it can;
  /// sides below 1 become 1).
  [[nodiscard]] Resolution renderable(Resolution r) const;

  /// Asks for a render resolution of width x height pixels, full screen or windowed. A size the
  /// device cannot render (canRender) is refused with a warning (returns false) and changes
  /// nothing.
  bool setResolution(int width, int height, bool fullScreen);
  /// The render resolution asked for last (the screen resolution until the first request).
  [[nodiscard]] Resolution resolution() const { return resolution_; }
  /// Fixes the render resolution at `frame` for the rest of the session: later setResolution()
  /// calls change nothing. A replay uses it so that the frame, and with it every recorded pointer
  /// position, is the one of the recorded session. Sizes below 1 are ignored.
  void pinResolution(Resolution frame);
  /// Whether the last request asked for full screen.
  [[nodiscard]] bool fullScreen() const { return fullScreen_; }
  /// Increases with every accepted setResolution(), so the renderer sees each request.
  [[nodiscard]] std::uint32_t resolutionVersion() const { return resolutionVersion_; }

  /// The local date and time now, in the default form ("12/31/2020 23:59:59").
  [[nodiscard]] std::string localDateTimeText() const;
  /// A broken-down local time in the default form.
  [[nodiscard]] static std::string formatDateTime(const std::tm& local);

  /// Asks for a screenshot of the next drawn frame saved as PNG at `path` (relative paths are
  /// resolved against the screenshot root). A later request for the same path replaces the file.
  void requestScreenshot(const std::filesystem::path& path);
  /// Requests not yet served, oldest first.
  [[nodiscard]] const std::vector<std::filesystem::path>& pendingScreenshots() const { return pending_; }
  /// Hands every pending request to the caller (the renderer) and clears the queue.
  [[nodiscard]] std::vector<std::filesystem::path> takeScreenshotRequests();

  /// Drops requests that no renderer served this frame, with a warning.
  void endFrame(Engine& engine) override;

 private:
  DisplayDesc desc_;
  Resolution screen_;
  Resolution resolution_;
  int maxFrameSide_;
  bool fullScreen_ = false;
  std::uint32_t resolutionVersion_ = 0;
  bool pinned_ = false;
  std::vector<std::filesystem::path> pending_;
  bool warnedUnserved_ = false;
};

}  // namespace qf
