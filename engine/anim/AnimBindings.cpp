/*
 * Keeps a process-wide table from component type name to colour accessors.
 */
#include "engine/anim/AnimBindings.h"

#include "engine/core/Assert.h"

namespace qf {

AnimBindings& AnimBindings::global() {
  static AnimBindings table;
  return table;
}

void AnimBindings::addColor(std::string typeName, ColorBinding binding) {
  QF_ASSERT(binding.get && binding.set, "a colour binding needs both get and set");
  colors_[std::move(typeName)] = std::move(binding);
}

// Entries in a std::map stay put, so the returned pointer survives later registrations of other
// types.
const ColorBinding* AnimBindings::color(std::string_view typeName) const {
  auto it = colors_.find(typeName);
  return it == colors_.end() ? nullptr : &it->second;
}

}  // namespace qf
