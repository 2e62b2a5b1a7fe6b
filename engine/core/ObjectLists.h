#pragma once
// The owning lists every object carries. Their buffers come from the object pool (PoolAllocator):
// they are made and freed by the thousand with the objects themselves.

#include <memory>
#include <vector>

#include "engine/core/PoolAllocator.h"

namespace qf {

class Component;
class GameObject;

/// An object's children, in order (nullptr where one left and the hole is not compacted yet).
using ChildList = std::vector<std::unique_ptr<GameObject>, PoolAllocator<std::unique_ptr<GameObject>>>;
/// An object's components, in the order they were added.
using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

}  // namespace qf
