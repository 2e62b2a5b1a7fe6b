#pragma once
// The owning lists every object carries.

#include <memory>
#include <vector>

namespace qf {

class Component;
class GameObject;

/// An object's children, in order (nullptr where one left and the hole is not compacted yet).
using ChildList = std::vector<std::unique_ptr<GameObject>>;
/// An object's components, in the order they were added.
using ComponentList = std::vector<std::unique_ptr<Component>>;

}  // namespace qf
