/*
 * Holds the screen size, the requested render size and a queue of screenshot paths as plain state
 * for a renderer to read or drain. A requested size is checked against the device's frame-side
 * limit before it is stored, and storing one bumps a counter. Screenshot paths have to be taken
 * before endFrame runs, because it empties the queue.
 */
#include "engine/services/Display.h"

#include <algorithm>

#include <spdlog/spdlog.h>

namespace qf {

// desc_ is declared first and so initialised first; the other members read desc_, since the
// parameter has been moved from.
Display::Display(DisplayDesc desc)
    : desc_(std::move(desc)), screen_(desc_.screen), resolution_(desc_.screen), maxFrameSide_(desc_.maxFrameSide) {}

void Display::setScreenResolution(Resolution screen) {
  if (screen.width < 1 || screen.height < 1) return;
  screen_ = screen;
}

void Display::setMaxFrameSide(int pixels) { maxFrameSide_ = std::max(pixels, 0); }

bool Display::canRender(Resolution r) const {
  if (r.width < 1 || r.height < 1) return false;
  return maxFrameSide_ <= 0 || (r.width <= maxFrameSide_ && r.height <= maxFrameSide_);
}

Resolution Display::renderable(Resolution r) const {
  r = {std::max(r.width, 1), std::max(r.height, 1)};
  // Past this line maxFrameSide_ is above 0: both sides are at least 1, so without a limit
  // canRender would have accepted them. The clamps below need that.
  if (canRender(r)) return r;
  // Scaled so that the longer side is the limit; the shorter side is cut toward zero.
  const double scale = static_cast<double>(maxFrameSide_) / static_cast<double>(std::max(r.width, r.height));
  // With a limit of 1000, 4000 x 2 scales by 0.25 to 1000 x 0, and the clamp raises the 0 to 1.
  return {std::clamp(static_cast<int>(r.width * scale), 1, maxFrameSide_),
          std::clamp(static_cast<int>(r.height * scale), 1, maxFrameSide_)};
}

bool Display::setResolution(int width, int height, bool fullScreen) {
  if (!canRender({width, height})) {
    if (maxFrameSide_ > 0) {
      spdlog::warn("display: refused a resolution of {} x {} (this device renders 1 to {} pixels a side)", width, height,
                   maxFrameSide_);
    } else {
      spdlog::warn("display: refused a resolution of {} x {}", width, height);
    }
    return false;
  }
  fullScreen_ = fullScreen;
  if (pinned_) return true;  // a replay keeps the frame it recorded
  resolution_ = {width, height};
  ++resolutionVersion_;
  return true;
}

void Display::pinResolution(Resolution frame) {
  if (frame.width < 1 || frame.height < 1) return;
  resolution_ = frame;
  // The bump makes the pinned frame visible to a renderer that watches the counter.
  ++resolutionVersion_;
  pinned_ = true;
}

std::string Display::formatDateTime(const std::tm& local) {
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
  return std::string(text, n);
}

std::string Display::localDateTimeText() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return formatDateTime(local);
}

void Display::requestScreenshot(const std::filesystem::path& path) {
  pending_.push_back(path.is_relative() && !desc_.screenshotRoot.empty() ? desc_.screenshotRoot / path : path);
}

std::vector<std::filesystem::path> Display::takeScreenshotRequests() {
  std::vector<std::filesystem::path> out;
  // The swap leaves the queue empty, so endFrame finds nothing to drop.
  out.swap(pending_);
  return out;
}

void Display::endFrame(Engine& /*engine*/) {
  if (pending_.empty()) return;
  if (!warnedUnserved_) {
    spdlog::warn("display: no renderer took the screenshot {} (further ones are dropped silently)",
                 pending_.front().string());
    warnedUnserved_ = true;
  }
  pending_.clear();
}

Resolution Display::portraitFit(Resolution area, float heightPerWidth) {
  // The negated comparison also rejects a NaN ratio, which `heightPerWidth < 1.0f` would let
  // through.
  if (area.width < 1 || area.height < 1 || !(heightPerWidth >= 1.0f)) return {0, 0};
  int height = area.height;
  int width = static_cast<int>(static_cast<float>(height) / heightPerWidth);
  // Full height is tried first. For a 400 x 1000 area and ratio 2 the width would be 500, so the
  // width becomes 400 and the height 800.
  if (width > area.width) {
    width = area.width;
    height = static_cast<int>(static_cast<float>(width) * heightPerWidth);
  }
  return {width, height};
}

}  // namespace qf
