#pragma once
// Button: a press and release over the same object invokes a named operation of a component on
// a target object, through the Schema (the upgrade panel's "buy" button calls
// SkillManager.increasePower). The button's object needs a graphic that is a raycast target to
// receive the press.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Schema.h"

namespace qf {

class Button : public Behaviour {
 public:
  /// The object whose component is called (null: the button's own object).
  Ref<GameObject> target;
  /// Registered type name of the component to call ("" for the first one that has the operation).
  std::string component;
  /// Operation name.
  std::string operation;
  /// Argument as text, for operations that take one.
  std::string argument;
  /// A button that is not interactable ignores presses.
  bool interactable = true;

  /// Invokes the operation now (what a click does). A missing target or operation is reported
  /// once per button and nothing is called; returns whether something was called.
  bool click();
  /// Number of clicks so far (presses released over the button while interactable).
  [[nodiscard]] int clickCount() const { return clickCount_; }

  /// Starts a click (when interactable).
  void onPointerDown(const PointerEvent& e) override;
  /// Clicks when the release is over the button's rect.
  void onPointerUp(const PointerEvent& e) override;

  /// Fields and the operation "click" for scene files.
  static void describe(SchemaBuilder<Button>& s);

 private:
  void clickOp() { click(); }

  bool pressed_ = false;
  bool reported_ = false;
  int clickCount_ = 0;
};

}  // namespace qf
