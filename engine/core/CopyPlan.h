#pragma once
// CopyPlan: what one copy of an original tree worked out, kept on the original for the next.
//
// Scene::instantiate lists the original's objects and components depth first, clones each by its
// registered type and then points every reference that leads inside the tree at the copy's own
// object. For an original copied over and over (a template) these answers are the same each
// time, so the first copy records them: every object and component in copy order with the
// type of each component, and for every reference the place in that order it leads to.
//
// The plan checks itself instead of being told of edits. An entry holds the handle it was made
// from, and a later copy trusts it only where the original shows that same handle there (the
// same object or component, hence the same type) and, for a reference, the same value. So an
// original edited after its first copy (a child added or removed, a component added, a
// reference set to another object) is copied as it is now: where an entry no longer holds, that
// copy looks the answer up and records a fresh plan.

#include <cstdint>
#include <vector>

namespace qf {

struct TypeInfo;

struct CopyPlan {
  /// One object or component of the original, in copy order.
  struct Part {
    std::uint64_t handle = 0;         // the original's handle, as bits
    const TypeInfo* type = nullptr;   // a component's registered type; nullptr for an object
  };
  /// One non-null reference met by the remap, in the order the remap visits them.
  struct Target {
    std::uint64_t held = 0;  // the handle the original's field held, as bits
    std::int32_t part = -1;  // the part it leads to; -1 for an object outside the tree (kept)
  };
  std::vector<Part> parts;
  std::vector<Target> targets;
};

}  // namespace qf
