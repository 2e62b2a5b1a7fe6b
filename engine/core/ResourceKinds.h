#pragma once
// Named resources that scene files refer to by "kind:name" ("material:skyMat", "mesh:cube").
// The layer that owns a resource type registers its kind here (the renderer registers
// "material" and "mesh"); the scene loader and the scene dump go through this table, so they
// need not know the types. A field holds a resource when its C++ type has a ResourceTraits
// specialisation (Schema.h) whose `kind` names a registered kind.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace qf {

struct ResourceKind {
  /// The prefix used in files ("material").
  std::string name;
  /// Points `field` (a value of the kind's C++ type) at the named resource; an unknown name is
  /// an error naming what was asked for.
  std::function<Status(void* field, std::string_view resourceName)> assign;
  /// The name of the resource `field` points at ("" for none).
  std::function<std::string(const void* field)> nameOf;
};

class ResourceKinds {
 public:
  /// The process-wide table (filled at start-up).
  static ResourceKinds& global() {
    static ResourceKinds kinds;
    return kinds;
  }
  /// Adds or replaces a kind.
  void add(ResourceKind kind) {
    std::string key = kind.name;
    kinds_[std::move(key)] = std::move(kind);
  }
  /// Kind by name, or nullptr.
  [[nodiscard]] const ResourceKind* find(std::string_view name) const {
    auto it = kinds_.find(name);
    return it == kinds_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, ResourceKind, std::less<>> kinds_;
};

}  // namespace qf
