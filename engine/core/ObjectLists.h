#pragma once
// The owning lists every object carries: standard vectors whose buffers come from the objects'
// free lists (ObjectMemory.h), since they are made and freed by the thousand with the objects.

#include <memory>
#include <vector>

#include "engine/core/ObjectMemory.h"

namespace qf {

class Component;
class GameObject;

/// An object's children, in order (nullptr where one left and the hole is not compacted yet).
using ChildList = std::vector<std::unique_ptr<GameObject>, objectmemory::Allocator<std::unique_ptr<GameObject>>>;
/// An object's components, in the order they were added.
using ComponentList = std::vector<std::unique_ptr<Component>, objectmemory::Allocator<std::unique_ptr<Component>>>;

}  // namespace qf
