#pragma once
// The registry of component types by name: how the scene loader makes a "MeshRenderer" and how a
// template copy clones one. Engine layers and the game register their types at start-up (each
// layer has a registerXxxTypes(TypeRegistry&) function); an unknown name is a content error.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Assert.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Schema.h"

namespace qf {

/// A registered component type.
struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  const std::type_info* typeInfo = &typeid(void);
  Schema schema;
  /// Makes a component with construction defaults.
  std::function<std::unique_ptr<Component>()> create;
  /// Makes an unattached copy of `source` (settings and schema fields; not run state).
  [[nodiscard]] std::unique_ptr<Component> clone(const Component& source) const { return cloneFn(source, schema); }
  /// The copy itself (a plain function: template copies call it for every component they make).
  std::unique_ptr<Component> (*cloneFn)(const Component& source, const Schema& schema) = nullptr;
  /// True for behaviours (they get hooks).
  bool isBehaviour = false;
};

class SchemaAccess {
 public:
  /// The raw enabled switch of a component (for the schema's "enabled" field).
  static bool Component::*enabledMember() { return &Component::enabled_; }
};

class TypeRegistry {
 public:
  /// The process-wide registry (registration happens once at start-up; reads are const).
  static TypeRegistry& global();

  /// Registers T under `name`; T::describe(SchemaBuilder<T>&) adds its fields and operations, and
  /// every type has the field "enabled". Registering the same type again under the same name is
  /// a no-op; another type under a taken name is a bug.
  template <class T>
  const TypeInfo& add(std::string name) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    if (const TypeInfo* existing = find(name)) {
      QF_ASSERT(existing->type == std::type_index(typeid(T)), "type name registered twice");
      return *existing;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->typeInfo = &typeid(T);
    info->type = typeid(T);
    info->isBehaviour = std::is_base_of_v<Behaviour, T>;
    SchemaBuilder<T> builder(info->schema);
    builder.field("enabled", SchemaAccess::enabledMember());
    if constexpr (requires { T::describe(builder); }) T::describe(builder);
    info->create = [] { return std::make_unique<T>(); };
    if constexpr (std::is_copy_constructible_v<T>) {
      info->cloneFn = [](const Component& src, const Schema&) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(src));
      };
    } else {
      info->cloneFn = [](const Component& src, const Schema& schema) -> std::unique_ptr<Component> {
        auto copy = std::make_unique<T>();
        schema.copyFields(static_cast<Component*>(copy.get()), &src);
        return copy;
      };
    }
    return insert(std::move(info));
  }

  /// Type by registered name, or nullptr.
  [[nodiscard]] const TypeInfo* find(std::string_view name) const;
  /// Type by C++ type, or nullptr.
  [[nodiscard]] const TypeInfo* find(std::type_index type) const;
  /// Type by C++ type, or nullptr; the fast path for `typeid(component)` (template copies look
  /// up every component they clone, and hashing a type_index hashes the type's whole name).
  [[nodiscard]] const TypeInfo* find(const std::type_info& type) const;
  template <class T>
  [[nodiscard]] const TypeInfo* find() const {
    return find(std::type_index(typeid(T)));
  }
  /// Every registered type, by name.
  [[nodiscard]] const std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& all() const { return byName_; }

 private:
  const TypeInfo& insert(std::unique_ptr<TypeInfo> info);

  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
  // Keyed by the address of the registered type's type_info. Another shared object may hold a
  // second type_info for the same type; such lookups fall back to byType_.
  std::unordered_map<const std::type_info*, const TypeInfo*> byTypeInfo_;
};

}  // namespace qf
