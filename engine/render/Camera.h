#pragma once
// Camera: a perspective view from its object's transform (looking along the object's forward,
// +z, with its up as up; the transform's scale is ignored).
//
// The main camera -- the one drawn and the one pointer rays start from -- is the enabled camera
// on the first active object tagged "MainCamera", else the first enabled camera flagged `main`
// on an active object (in hierarchy order).
// The sky behind everything and the fog that fades distant objects into it take their colour
// from `skyMaterial` (when unset, the library's "skyMat"), so setting that material's colour
// recolours both.

#include <cstdint>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Schema.h"
#include "engine/render/Material.h"
#include "engine/render/Ray.h"

namespace qf {

class Scene;

class Camera final : public Component {
 public:
  Camera() = default;
  Camera(const Camera& other) = default;

  /// Vertical field of view, degrees (clamped to 1..179 when used).
  float fieldOfView = 60.0f;
  /// Near and far clip distances, world units (near > 0, far > near; bad values are corrected).
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  /// Makes this the main camera whatever the tags say.
  bool isMain = false;
  /// Fog: none up to fogStart, fully sky-coloured at fogEnd (world units from the camera).
  /// fogEnd <= fogStart turns fog off.
  float fogStart = 60.0f;
  float fogEnd = 220.0f;
  /// 0: a flat sky. Above 0, the sky fades from the sky colour overhead down to a haze this far
  /// towards white at the horizon, and the fog fades into that haze.
  float horizonHaze = 0.0f;
  /// Colour of the sky and the fog; null: the material library's "skyMat".
  MaterialPtr skyMaterial;

  /// The main camera of `scene`, or nullptr when there is none.
  [[nodiscard]] static Camera* main(const Scene& scene);

  /// World to view space (OpenGL convention: the camera looks down -z in view space).
  [[nodiscard]] glm::mat4 viewMatrix() const;
  /// View to clip space for a picture of `aspect` = width / height (> 0).
  [[nodiscard]] glm::mat4 projectionMatrix(float aspect) const;
  /// The ray from the camera through `screen` (pixels, origin bottom left, y up) of a frame of
  /// `frameSize` pixels; it starts on the near plane.
  [[nodiscard]] Ray screenPointToRay(glm::vec2 screen, glm::vec2 frameSize) const;
  /// Where `world` shows on a frame of `frameSize` pixels (x, y in pixels, y up; z the distance
  /// in front of the camera, negative behind it).
  [[nodiscard]] glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::vec2 frameSize) const;
  /// The sky colour this camera clears to (skyMaterial, else defaultSkyColor()).
  [[nodiscard]] Color skyColor() const;
  /// The material library's material that holds the sky colour when a camera names none.
  static constexpr std::string_view kSkyMaterialName = "skyMat";
  /// The sky without a camera's own material: kSkyMaterialName's colour, else a light blue.
  [[nodiscard]] static Color defaultSkyColor();

  static void describe(SchemaBuilder<Camera>& s);

 private:
  // The last view and projection built, with what each was built from: every world-to-screen
  // question of a frame (labels placed over objects, the draw list) shares one camera pose. A
  // copy starts without them (its transform is another one).
  struct Matrices {
    bool haveView = false;
    std::uint32_t viewVersion = 0;  // the transform's version() the view was built at
    glm::mat4 view{1.0f};
    bool haveProjection = false;
    glm::vec4 projectionOf{0.0f};  // field of view, near, far, aspect
    glm::mat4 projection{1.0f};
    Matrices() = default;
    Matrices(const Matrices& /*other*/) {}
    Matrices& operator=(const Matrices& /*other*/) {
      haveView = haveProjection = false;
      return *this;
    }
  };
  mutable Matrices matrices_;
};

}  // namespace qf
