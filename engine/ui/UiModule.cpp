#include "engine/ui/UiModule.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/PointerEvent.h"
#include "engine/input/Input.h"
#include "engine/render/OverlayList.h"
#include "engine/render/FrameSize.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace qf {

glm::vec2 UiModule::screenSizeOf(const Engine& engine) {
  if (const UiModule* ui = engine.module<UiModule>(); ui && ui->screenOverride_) return *ui->screenOverride_;
  return glm::vec2(frameSize(engine));
}

void UiModule::addCanvas(Canvas& canvas) {
  for (const Ref<Canvas>& c : canvases_)
    if (c.get() == &canvas) return;
  canvases_.emplace_back(canvas);
}

void UiModule::layout(Engine& engine) {
  laidOutFor_ = screenSizeOf(engine);
  items_.clear();
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c || !c->isLive(); });
  std::vector<Canvas*> order;
  order.reserve(canvases_.size());
  for (const Ref<Canvas>& c : canvases_) order.push_back(c.get());
  std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->serial() < b->serial();
  });
  for (Canvas* c : order) {
    c->applyScale();
    GameObject& root = c->gameObject();
    if (!root.activeInHierarchy() || root.isDestroying()) continue;
    const LocalRect canvasRect{glm::vec2(0.0f), c->size()};
    if (const RectTransform* rt = root.getComponent<RectTransform>()) listGraphics(root, rt->screenRectOf(canvasRect), rt->pixelScale());
    for (GameObject& child : root.children()) visit(child, canvasRect);
  }
}

// One pass from each canvas down: every object is laid out in the rect its parent has just
// been given, so nothing looks up the hierarchy.
void UiModule::visit(GameObject& object, const LocalRect& parentRect) {
  if (!object.activeInHierarchy() || object.isDestroying()) return;
  LocalRect rect;  // a parent without a RectTransform counts as a zero-size rect at its origin
  if (RectTransform* rt = object.getComponent<RectTransform>()) {
    rect = rt->layoutIn(parentRect);
    listGraphics(object, rt->screenRectOf(rect), rt->pixelScale());
  }
  for (GameObject& child : object.children()) visit(child, rect);
}

Graphic* UiModule::asGraphic(Component& c) {
  // Every component of every laid-out object is asked in every frame, and most are not graphics
  // (rect transforms, behaviours, animators): a failed dynamic_cast was a third of the layout's
  // cost, so the answer is kept per type (a handful of them).
  // Keyed by the type's own record (hashing a type_index hashes its name).
  const std::type_info* type = &typeid(c);
  auto it = isGraphic_.find(type);
  if (it == isGraphic_.end()) it = isGraphic_.emplace(type, dynamic_cast<Graphic*>(&c) != nullptr).first;
  return it->second ? static_cast<Graphic*>(&c) : nullptr;
}

void UiModule::listGraphics(GameObject& object, const ScreenRect& rect, float pixelScale) {
  for (const auto& c : object.components()) {
    Graphic* g = asGraphic(*c);
    if (g && g->isLive() && !g->isDestroying()) items_.push_back({Ref<Graphic>(g), Ref<GameObject>(object), rect, pixelScale});
  }
}

GameObject* UiModule::hitTest(glm::vec2 p) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const Graphic* g = it->graphic.get();
    GameObject* o = it->object.get();
    if (!g || !o || !g->isLive() || !g->raycastTarget) continue;
    if (it->rect.contains(p)) return o;
  }
  return nullptr;
}

GameObject* UiModule::pressedObject(int pointerId) const {
  auto it = presses_.find(pointerId);
  return it == presses_.end() ? nullptr : it->second.object.get();
}

namespace {

void deliver(Engine& engine, GameObject& object, PointerPhase phase, const PointerEvent& e) {
  if (!object.activeInHierarchy() || object.isDestroying()) return;
  // Collect first: a handler may add, disable or destroy components.
  std::vector<Ref<Behaviour>> targets;
  for (const auto& c : object.components())
    if (Behaviour* b = c ? c->asBehaviour() : nullptr; b && b->isLive() && !b->isDestroying()) targets.emplace_back(b);
  for (const Ref<Behaviour>& ref : targets) {
    Behaviour* b = ref.get();
    if (!b || !b->isLive() || b->isDestroying()) continue;
    switch (phase) {
      case PointerPhase::Down:
        engine.invokeHook(*b, "onPointerDown", [&] { b->onPointerDown(e); });
        break;
      case PointerPhase::Drag:
        engine.invokeHook(*b, "onPointerDrag", [&] { b->onPointerDrag(e); });
        break;
      case PointerPhase::Up:
        engine.invokeHook(*b, "onPointerUp", [&] { b->onPointerUp(e); });
        break;
    }
  }
}

}  // namespace

void UiModule::route(Engine& engine, const PointerInput& input) {
  PointerEvent e;
  e.position = input.position;
  e.pointerId = input.pointerId;
  if (input.phase == PointerPhase::Down) {
    Press press;
    press.object = Ref<GameObject>(hitTest(input.position));
    press.pressPosition = press.lastPosition = input.position;
    presses_[input.pointerId] = press;
    e.pressPosition = input.position;
    if (GameObject* o = press.object.get()) deliver(engine, *o, PointerPhase::Down, e);
    return;
  }
  auto it = presses_.find(input.pointerId);
  if (it == presses_.end()) return;  // a drag or release without a press (it began off-window)
  e.pressPosition = it->second.pressPosition;
  e.delta = input.position - it->second.lastPosition;
  it->second.lastPosition = input.position;
  const Ref<GameObject> target = it->second.object;
  if (input.phase == PointerPhase::Up) presses_.erase(it);
  if (GameObject* o = target.get()) deliver(engine, *o, input.phase, e);
}

void UiModule::beginFrame(Engine& engine) {
  frameInputs_.clear();
  if (source_) {
    source_(engine, frameInputs_);
  } else if (const Input* input = engine.module<Input>()) {
    for (const InputEvent& e : input->pointerEvents()) {
      switch (e.action) {
        case InputAction::Press:
          frameInputs_.push_back({PointerPhase::Down, e.position, 0});
          break;
        case InputAction::Drag:
          frameInputs_.push_back({PointerPhase::Drag, e.position, 0});
          break;
        case InputAction::Release:
          frameInputs_.push_back({PointerPhase::Up, e.position, 0});
          break;
        default:
          break;
      }
    }
  }
  frameInputs_.insert(frameInputs_.end(), queued_.begin(), queued_.end());
  queued_.clear();
  // A press finds its object in a fresh layout; drags and releases go to the object that got the
  // press, and need none. Without a press the last frame's layout still holds until the frame's
  // own moves (nothing moves the UI between frames but a new screen size), so the pass before
  // drawing is the frame's only one.
  const bool pressed = std::any_of(frameInputs_.begin(), frameInputs_.end(),
                                   [](const PointerInput& in) { return in.phase == PointerPhase::Down; });
  if (pressed || screenSizeOf(engine) != laidOutFor_) layout(engine);
  for (const PointerInput& in : frameInputs_) route(engine, in);
}

void UiModule::afterLateUpdate(Engine& engine) {
  layout(engine);
  OverlayList* overlay = engine.module<OverlayList>();
  if (!overlay) return;
  for (const UiDrawItem& item : items_)
    if (const Graphic* g = item.graphic.get()) g->draw(*overlay, item.rect, item.pixelScale);
}

void UiModule::sceneUnloading(Scene& /*scene*/) {
  presses_.clear();
  items_.clear();
  canvases_.clear();
  laidOutFor_.reset();
}

}  // namespace qf
