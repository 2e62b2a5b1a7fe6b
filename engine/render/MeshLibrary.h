#pragma once
// MeshLibrary: the procedural primitives scene files name ("mesh:cube").
//
//   cube      1 x 1 x 1, centred                       flat faces
//   cylinder  diameter 1, height 2 (y), centred         smooth side, flat caps
//   sphere    diameter 1, centred                       smooth
//   capsule   diameter 1, height 2 (y) tip to tip       smooth
//   quad      1 x 1 in the x-y plane, facing -z          double-sided (sprites, text)
//   gem       a cut diamond, width 1, height 0.8, table up   flat facets
//
// The meshes are immutable and built once; the library is process-wide (const assets).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Mesh.h"

namespace qf {

class MeshLibrary {
 public:
  /// The process-wide library, holding every primitive.
  static MeshLibrary& global();

  /// The mesh named `name`, or nullptr.
  [[nodiscard]] MeshPtr find(std::string_view name) const;
  /// Adds (or replaces) a mesh under its name.
  void add(MeshPtr mesh);
  /// Names of every mesh, sorted.
  [[nodiscard]] std::vector<std::string> names() const;

  // The primitives (each call builds a new mesh; the library keeps one of each).
  [[nodiscard]] static Mesh makeCube();
  [[nodiscard]] static Mesh makeCylinder(int segments = 24);
  [[nodiscard]] static Mesh makeSphere(int segments = 24, int rings = 16);
  [[nodiscard]] static Mesh makeCapsule(int segments = 24, int ringsPerCap = 8);
  [[nodiscard]] static Mesh makeQuad();
  /// A flat round disc of diameter 1 in the x-z plane, facing up (shadows, rings on the ground).
  [[nodiscard]] static Mesh makeDisc(int segments = 32);
  [[nodiscard]] static Mesh makeGem(int facets = 8);

 private:
  MeshLibrary();
  std::map<std::string, MeshPtr, std::less<>> byName_;
};

}  // namespace qf
