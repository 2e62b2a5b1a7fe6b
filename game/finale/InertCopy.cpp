/*
 * Converts each original's world matrix into the local space of the matching part's parent and
 * writes it as the part's local pose. This runs on each activation, and can also be called by
 * name.
 */
#include "game/finale/InertCopy.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <glm/mat4x4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"

void InertCopy::onEnable() { matchOriginals(); }

void InertCopy::matchOriginals() {
  const std::size_t n = std::min(parts.size(), originals.size());
  for (std::size_t i = 0; i < n; ++i) {
    qf::GameObject* part = parts[i].get();
    const qf::GameObject* original = originals[i].get();
    if (!part || !original) continue;
    const qf::Transform* parent = part->transform().parent();
    const glm::mat4& world = original->transform().localToWorld();
    // The parent's matrix is read afresh for each pair. If one part is the parent of another, it
    // must come earlier in the list, or posing it later would carry the child away.
    const glm::mat4 local = parent ? glm::inverse(parent->localToWorld()) * world : world;
    glm::vec3 scale, position, skew;
    glm::vec4 perspective;
    glm::quat rotation;
    // A part that cannot be decomposed keeps its previous pose. Skew and perspective are dropped,
    // as a local pose holds neither.
    if (!glm::decompose(local, scale, rotation, position, skew, perspective)) continue;  // a flattened original
    part->transform().setLocalPose(position, rotation, scale);
  }
}

void InertCopy::describe(qf::SchemaBuilder<InertCopy>& s) {
  s.field("parts", &InertCopy::parts).field("originals", &InertCopy::originals).op("matchOriginals", &InertCopy::matchOriginals);
}
