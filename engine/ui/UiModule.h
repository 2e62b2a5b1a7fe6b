#pragma once
// UiModule: lays out the canvases, routes pointer events to UI objects and fills the overlay.
//
// Each frame, in beginFrame (add it after the input module so that the frame's samples are
// there, and before the renderer):
//   1. the pointer samples of the frame are taken from the engine's Input module (or a pointer
//      source set instead) and from pushPointer();
//   2. the canvases are laid out and the graphics listed in drawing order (canvases by sort
//      order, then each canvas depth first: later objects are on top);
//   3. each sample is routed: a press goes to the object of the topmost live graphic that is a
//      raycast target and contains the point (objects of inactive panels are not listed, so they
//      get nothing); drag and release go to the object that got the press, while it is active.
//      The object's live behaviours get onPointerDown / onPointerDrag / onPointerUp.
//   A frame without a press (most of them) skips 2 unless the screen size changed: the last
//   frame's layout still holds, and drags and releases need no hit test.
// In afterLateUpdate the canvases are laid out again (the frame's moves are in) and, when the
// engine has an OverlayList, the graphics add their draw commands to it. Headless runs do all
// of this the same way; only nobody draws the list.

#include <functional>
#include <map>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/EngineModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenRect.h"

namespace qf {

class Canvas;
class Engine;
class Graphic;

/// One graphic of the last layout, in drawing order.
struct UiDrawItem {
  /// The graphic drawn.
  Ref<Graphic> graphic;
  /// Its object (what a press over it reaches).
  Ref<GameObject> object;
  /// Screen pixels.
  ScreenRect rect;
  /// Pixels per canvas unit at the object.
  float pixelScale = 1.0f;
};

class UiModule : public EngineModule {
 public:
  /// Fills `out` with the pointer samples of this frame, oldest first (the input layer's feed).
  using PointerSource = std::function<void(Engine& engine, std::vector<PointerInput>& out)>;

  /// Sets where beginFrame takes each frame's pointer samples from, instead of the engine's
  /// Input module (its press, drag and release events of the frame, as the primary pointer).
  void setPointerSource(PointerSource source) { source_ = std::move(source); }
  /// Queues a sample, routed in the next beginFrame after the source's samples of that frame.
  void pushPointer(const PointerInput& input) { queued_.push_back(input); }

  /// Fixes the frame size in pixels (tests, tools); nullopt goes back to the automatic size.
  void setScreenSize(std::optional<glm::vec2> size) { screenOverride_ = size; }
  /// The frame size in pixels the UI lays out for: the fixed size if set, else the renderer's
  /// frame size (the render resolution; the display's virtual screen headless).
  [[nodiscard]] static glm::vec2 screenSizeOf(const Engine& engine);

  /// Lays out every live canvas now and rebuilds the list of graphics.
  void layout(Engine& engine);
  /// Routes one sample now, against the last layout.
  void route(Engine& engine, const PointerInput& input);
  /// The object of the topmost raycast target containing `p` in the last layout, or nullptr.
  [[nodiscard]] GameObject* hitTest(glm::vec2 p) const;
  /// The graphics of the last layout, in drawing order.
  [[nodiscard]] const std::vector<UiDrawItem>& drawItems() const { return items_; }
  /// The object that got the press of pointer `pointerId` and has not been released, or nullptr.
  [[nodiscard]] GameObject* pressedObject(int pointerId = 0) const;

  /// Called by Canvas when it becomes live.
  void addCanvas(Canvas& canvas);

  /// Takes the frame's pointer samples, lays out and routes them.
  void beginFrame(Engine& engine) override;
  /// Lays out again and fills the overlay.
  void afterLateUpdate(Engine& engine) override;
  /// Forgets touches, canvases and graphics of the old scene.
  void sceneUnloading(Scene& scene) override;

 private:
  struct Press {
    Ref<GameObject> object;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
  };

  void visit(GameObject& object, const LocalRect& parentRect);
  void listGraphics(GameObject& object, const ScreenRect& rect, float pixelScale);
  Graphic* asGraphic(Component& c);

  PointerSource source_;
  std::vector<PointerInput> queued_;
  std::vector<PointerInput> frameInputs_;
  std::optional<glm::vec2> screenOverride_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<UiDrawItem> items_;
  std::optional<glm::vec2> laidOutFor_;  // the screen size of the last layout
  std::map<int, Press> presses_;
  std::unordered_map<const std::type_info*, bool> isGraphic_;  // per component type: derives from Graphic
};

}  // namespace qf
