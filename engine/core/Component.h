#pragma once
// Component: state plus logic attached to a GameObject.
//
// A component is *live* while its object is active in the hierarchy of a running scene and the
// component is enabled. onEnable() runs when it becomes live and onDisable() when it stops being
// live (deactivation, disabling, destruction, scene unload); servers (physics, renderer) create
// and release their handles there, so a component holds a server handle exactly while live.

#include <cstdint>
#include <string_view>

#include "engine/core/Object.h"

namespace qf {

class Behaviour;
class Engine;
class GameObject;
class Scene;
class Transform;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  /// The owning object. Calling it on a component that is not attached is a bug (asserts).
  [[nodiscard]] GameObject& gameObject() const;
  [[nodiscard]] Transform& transform() const;
  [[nodiscard]] Scene& scene() const;
  [[nodiscard]] Engine& engine() const;
  [[nodiscard]] bool attached() const { return owner_ != nullptr; }

  /// The enabled switch. A disabled component is not live.
  [[nodiscard]] bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  /// Enabled, attached to an object active in the hierarchy of a running scene.
  [[nodiscard]] bool isLive() const { return live_; }
  /// True once destroy() was called on this component or its object (or an ancestor of it).
  [[nodiscard]] bool isDestroying() const;

  /// The registered type name ("" when the type is not registered).
  [[nodiscard]] std::string_view typeName() const;

  /// Order of creation within the scene.
  [[nodiscard]] std::uint64_t serial() const { return serial_; }

  /// This component as a Behaviour, or nullptr (cheaper than a dynamic_cast on hot paths).
  [[nodiscard]] Behaviour* asBehaviour();

 protected:
  /// Copies the settings of a component; the copy is unattached, not live, with a new identity.
  Component(const Component& other) : Object(other), enabled_(other.enabled_), isBehaviour_(other.isBehaviour_) {}
  /// Only Behaviour's constructors pass true.
  explicit Component(bool isBehaviour) : isBehaviour_(isBehaviour) {}

  virtual void onEnable() {}
  virtual void onDisable() {}
  /// Called once just before the component is deleted (after onDisable()).
  virtual void onDestroy() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class SchemaAccess;

  void refreshLive();  // recomputes live_ and calls onEnable/onDisable on a change

  GameObject* owner_ = nullptr;
  std::uint64_t serial_ = 0;
  bool enabled_ = true;
  bool live_ = false;
  bool destroying_ = false;
  bool isBehaviour_ = false;
};

}  // namespace qf

// The owner accessors run in every hot loop over components (thousands of components a frame): they
// are inline, which needs the object's definition. The object's header does not include this
// one, so the order is safe.
#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"

namespace qf {

inline GameObject& Component::gameObject() const {
  QF_ASSERT(owner_, "component is not attached to an object");
  return *owner_;
}

inline Transform& Component::transform() const { return gameObject().transform(); }

inline Scene& Component::scene() const { return gameObject().scene(); }

}  // namespace qf
