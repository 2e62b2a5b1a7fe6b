#pragma once
// DrawList: what one frame draws, worked out without a GPU: the scene's meshes and sprites culled
// against the camera and grouped into instanced batches (one draw per mesh and material, so the
// draw count depends on how many kinds of things are on screen, not on how many), see-through
// ones sorted back to front with neighbours of one kind merged, particles far ones first, scene
// labels and the overlay (the UI) as vertex lists. A backend (GL, or none headless) executes the
// commands in order; the counts in `stats` are the same whichever does.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Color.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace qf {

class Camera;
class GlyphAtlas;
class Material;
class OverlayList;
class RenderWorld;

/// One mesh or sprite instance: its world matrix and colour.
struct DrawInstance {
  glm::mat4 model;
  glm::vec4 color;
};
static_assert(sizeof(DrawInstance) == 80);

/// One particle: centre and size, colour.
struct ParticleVertex {
  glm::vec4 centerSize;
  glm::vec4 color;
};

/// A glyph corner of a scene label, in world space.
struct SceneTextVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
};

/// A corner of an overlay shape or glyph, in frame pixels.
struct OverlayVertex {
  glm::vec2 position;
  glm::vec4 localHalf;   // position from the shape's centre, and its half size
  glm::vec2 radiusMode;  // corner radius; 0 rectangle, 1 rounded, 2 circle, 3 glyph, 4 diamond
  glm::vec2 uv;
  glm::vec4 color;
};

/// One draw call.
struct DrawCommand {
  enum class Kind : std::uint8_t { Meshes, Sky, Particles, SceneText, Overlay };
  Kind kind = Kind::Meshes;
  /// Meshes: the mesh, whether it is lit, and whether it blends (see-through, no depth writes).
  MeshPtr mesh{};
  bool lit = true;
  bool blended = false;
  /// Textured sprites: the texture, and the nine-slice border in world units (0: stretched).
  TexturePtr texture{};
  float sliceBorder = 0.0f;
  /// The range drawn: instances for meshes, particles, or vertices.
  std::size_t first = 0;
  std::size_t count = 0;
};

/// What the frame is seen from (nothing when there is no camera).
struct FrameView {
  bool hasCamera = false;
  glm::mat4 viewProj{1.0f};
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
  glm::vec3 cameraRight{1.0f, 0.0f, 0.0f};
  glm::vec3 cameraUp{0.0f, 1.0f, 0.0f};
  /// The clear colour: the sky overhead (the camera's sky colour).
  Color sky{};
  /// The haze at the horizon, which the fog fades into, and where the horizon crosses the
  /// frame (0 bottom, 1 top; the sky is drawn from there up, after what stands in front of it).
  Color horizon{};
  float horizonY = 0.5f;
  bool haze = false;
  /// Fog from `fogRange.x` to `fogRange.y` world units (no fog when y <= x).
  glm::vec2 fogRange{0.0f};
  glm::vec2 frame{1.0f};
};

/// Counts of a frame.
struct DrawListStats {
  /// Mesh and sprite instances drawn, and those skipped as outside the view.
  int instances = 0;
  int culled = 0;
  /// Particles and glyph quads (scene labels and overlay text) drawn.
  int particles = 0;
  int glyphs = 0;
  /// Triangles of every draw.
  int triangles = 0;
};

class DrawList {
 public:
  /// A frame with one small draw of every kind (opaque and see-through meshes, a textured
  /// sprite, the sky, particles, scene text, overlay shapes and glyphs), drawn once before play:
  /// software GL compiles a pipeline the first time it meets a draw, which would otherwise be a
  /// hitch in the middle of a level (the first splash, the first particles).
  [[nodiscard]] static DrawList warmUp(const MeshPtr& quad, glm::vec2 frame);

  /// Works out the frame from the camera (none: the sky only, then the overlay).
  void build(const RenderWorld& world, const Camera* camera, glm::vec2 frame, const MeshPtr& quad, GlyphAtlas& atlas,
             const OverlayList* overlay);

  FrameView view;
  /// Opaque batches first, then the sorted see-through instances.
  std::vector<DrawInstance> instances;
  std::vector<ParticleVertex> particles;
  std::vector<SceneTextVertex> sceneText;
  std::vector<OverlayVertex> overlay;
  /// In drawing order.
  std::vector<DrawCommand> commands;
  DrawListStats stats;

 private:
  // What a draw needs to be the same for its instances. A material is a colour and whether it
  // is lit: the colour travels with each instance, so renderers of different materials (every
  // tinted gate has its own) still share a draw.
  struct BatchKey {
    const Mesh* mesh;
    bool lit;
    const Texture* texture = nullptr;
    float sliceBorder = 0.0f;
    friend bool operator==(const BatchKey&, const BatchKey&) = default;
  };
  struct BatchKeyHash {
    std::size_t operator()(const BatchKey& k) const;
  };
  struct Batch {
    BatchKey key;
    MeshPtr mesh;
    std::vector<DrawInstance> instances;
    std::vector<float> depths;  // of each instance along the view
    float nearest = 0.0f;
  };
  struct TransparentItem {
    int order;
    float depth;
    std::uint64_t serial;
    BatchKey key;
    const MeshPtr* mesh;
    const TexturePtr* texture;  // null: untextured
    DrawInstance instance;
  };

  void gatherScene(const RenderWorld& world, const MeshPtr& quad, GlyphAtlas& atlas);
  void gatherOverlay(const OverlayList& overlay, GlyphAtlas& atlas);
  Batch& batchFor(const BatchKey& key, const MeshPtr& mesh);

  // Scratch kept from frame to frame to reuse the allocations.
  std::unordered_map<BatchKey, std::size_t, BatchKeyHash> batchIndex_;
  std::vector<Batch> batches_;
  std::vector<std::uint32_t> order_;      // scratch: an opaque batch's instances, near first
  std::vector<const Batch*> batchOrder_;  // scratch: opaque batches, nearest first
  std::vector<TransparentItem> transparent_;
  std::vector<ParticleVertex> unsortedParticles_;
  std::vector<std::pair<float, std::size_t>> particleOrder_;
};

}  // namespace qf
