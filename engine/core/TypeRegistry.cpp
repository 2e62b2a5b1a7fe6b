/*
 * Three indexes lead to one TypeInfo: byName_ owns it, while byType_ and byTypeInfo_ hold raw
 * pointers into it.
 */
#include "engine/core/TypeRegistry.h"

namespace qf {

TypeRegistry& TypeRegistry::global() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(const std::type_info& type) const {
  if (auto it = byTypeInfo_.find(&type); it != byTypeInfo_.end()) return it->second;
  return find(std::type_index(type));
}

const TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
  // Taken before the move below empties `info`; the TypeInfo itself stays where it is on the heap,
  // so both raw-pointer maps remain valid.
  const TypeInfo* raw = info.get();
  byType_[raw->type] = raw;
  byTypeInfo_[raw->typeInfo] = raw;
  byName_[raw->name] = std::move(info);
  return *raw;
}

}  // namespace qf
