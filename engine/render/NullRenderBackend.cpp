#include <fmt/format.h>

#include "engine/render/RenderBackend.h"

namespace qf {
namespace {

// Every GL call of a frame becomes nothing; what the frame would draw stays in its DrawList.
class NullRenderBackend final : public RenderBackend {
 public:
  [[nodiscard]] glm::ivec2 drawableSize() const override { return {0, 0}; }
  [[nodiscard]] int maxFrameSide() const override { return 0; }
  [[nodiscard]] glm::vec2 windowToFrame(glm::vec2 windowPoint, glm::ivec2 /*frame*/) const override { return windowPoint; }
  void draw(const DrawList& /*list*/, GlyphAtlas& /*atlas*/, const SceneLighting& /*light*/, glm::ivec2 /*frame*/) override {}
  bool present(glm::ivec2 /*frame*/) override { return false; }
  [[nodiscard]] Status saveScreenshot(const std::filesystem::path& path, glm::ivec2 /*frame*/) const override {
    return Error{fmt::format("{}: no picture: this renderer draws nothing (no GL context)", path.string())};
  }
};

}  // namespace

std::unique_ptr<RenderBackend> makeNullRenderBackend() { return std::make_unique<NullRenderBackend>(); }

}  // namespace qf
