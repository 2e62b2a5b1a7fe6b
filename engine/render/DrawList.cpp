/*
 * Turns the world, a camera and an overlay into flat instance and vertex arrays, plus commands
 * that draw ranges of them in order. build() empties the last frame's lists, fills the view,
 * gathers the scene if there is a camera and the overlay if one is given, then counts triangles
 * from the finished commands. Within the scene the order is opaque batches, hazy sky, see-through
 * instances, particles and labels; the overlay comes last. The working lists are members that get
 * cleared, not remade, so their storage serves the next frame.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayList.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace qf {
namespace {

glm::vec4 toVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Takes the six planes from the rows of the view-projection matrix (glm indexes by column first).
// A point is inside when -w <= x <= w, and likewise for y and z, so w + x >= 0 is the left plane,
// w - x >= 0 the right one, and so on. Dividing by the normal's length makes a plane's dot product
// a distance in world units.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
  const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
      r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  std::array<glm::vec4, 6> p = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& q : p) q /= glm::length(glm::vec3(q));
  return p;
}

// Rejects a sphere that lies wholly behind one plane: at distance -2 a radius of 1.5 is out, a
// radius of 3 stays. A sphere outside near a corner may still pass, which costs a draw but loses
// nothing visible.
bool sphereVisible(const std::array<glm::vec4, 6>& planes, const glm::vec3& c, float r) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  return true;
}

// The longest of the matrix's three axis columns: a scale of (1, 2, 3) gives 3, so a scaled
// bounding sphere still encloses a mesh stretched unevenly. Squares are compared so that one root
// is enough.
float maxScale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

float alignOf(TextAlign a) { return a == TextAlign::Left ? 0.0f : a == TextAlign::Right ? 1.0f : 0.5f; }

}  // namespace

std::size_t DrawList::BatchKeyHash::operator()(const BatchKey& k) const {
  // The slice border is left out; keys that differ in it alone merely share a hash bucket.
  return (std::hash<const void*>()(k.mesh) * 31u ^ static_cast<std::size_t>(k.lit)) * 31u ^ std::hash<const void*>()(k.texture);
}

// The map stores positions, not pointers, because batches_ moves its elements as it grows. For the
// same reason the returned reference holds only until the next call that adds a batch.
DrawList::Batch& DrawList::batchFor(const BatchKey& key, const MeshPtr& mesh) {
  auto it = batchIndex_.find(key);
  if (it == batchIndex_.end()) {
    it = batchIndex_.emplace(key, batches_.size()).first;
    batches_.push_back(Batch{.key = key, .mesh = mesh, .instances = {}, .depths = {}});
  }
  Batch& b = batches_[it->second];
  b.mesh = mesh;
  return b;
}

void DrawList::build(const RenderWorld& world, const Camera* camera, glm::vec2 frame, const MeshPtr& quad, GlyphAtlas& atlas,
                     const OverlayList* overlayList) {
  instances.clear();
  particles.clear();
  sceneText.clear();
  overlay.clear();
  commands.clear();
  stats = {};
  view = FrameView{.frame = frame};
  // Set without a camera too, so the frame has a clear colour even when no scene is drawn.
  view.sky = camera ? camera->skyColor() : Camera::defaultSkyColor();
  if (camera) {
    view.hasCamera = true;
    view.viewProj = camera->projectionMatrix(frame.x / frame.y) * camera->viewMatrix();
    view.cameraPosition = camera->transform().position();
    view.cameraForward = camera->transform().forward();
    view.cameraRight = camera->transform().right();
    view.cameraUp = camera->transform().up();
    view.fogRange = {camera->fogStart, camera->fogEnd};
    // A haze paler than the sky overhead; where the horizon lies on the frame, from the
    // camera's pitch (a point far ahead at the camera's height).
    view.haze = camera->horizonHaze > 0.0f;
    view.horizon = lerp(view.sky, Color{1.0f, 1.0f, 1.0f, 1.0f}, std::clamp(camera->horizonHaze, 0.0f, 1.0f));
    view.horizon.a = 1.0f;
    // The forward direction with its height removed. Looking straight up or down leaves almost
    // nothing to normalize, so +z stands in.
    glm::vec3 flat(view.cameraForward.x, 0.0f, view.cameraForward.z);
    if (glm::length(flat) < 1e-4f) flat = glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec4 far = view.viewProj * glm::vec4(view.cameraPosition + glm::normalize(flat) * 1.0e4f, 1.0f);
    // As a fraction of the frame's height from the bottom: a level camera gives 0.5, one pitched
    // up gives less. The clamp leaves room beyond 0..1 so that a horizon off the frame stays off
    // it.
    view.horizonY = far.w > 0.0f ? std::clamp(far.y / far.w * 0.5f + 0.5f, -1.0f, 2.0f) : 0.0f;
    gatherScene(world, quad, atlas);
  }
  if (overlayList) gatherOverlay(*overlayList, atlas);
  for (const DrawCommand& c : commands)
    // Meshes count instances; particles, labels and the overlay count vertices (three a triangle).
    stats.triangles += static_cast<int>(c.kind == DrawCommand::Kind::Meshes ? c.count * (c.mesh ? c.mesh->triangleCount() : 0) : c.count / 3);
}

// A hand-made list that uses the same five command kinds as a real frame, with lit, unlit, opaque,
// blended and textured meshes among them. The view-projection is the identity, so positions are
// already in clip space.
DrawList DrawList::warmUp(const MeshPtr& quad, glm::vec2 frame) {
  DrawList l;
  l.view = FrameView{.hasCamera = true, .viewProj = glm::mat4(1.0f), .horizon = Color{1, 1, 1, 1}, .horizonY = 0.5f, .haze = true, .frame = frame};
  // Everything tiny and transparent, in the middle of the picture: the real frame covers it.
  const DrawInstance one{glm::scale(glm::mat4(1.0f), glm::vec3(1e-3f)), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)};
  const TexturePtr disc = TextureLibrary::global().find("softDisc");
  auto meshes = [&](bool lit, bool blended, const TexturePtr& texture) {
    // `first` is read before the instance is pushed, so it is the index the instance is about to
    // get.
    l.commands.push_back({.kind = DrawCommand::Kind::Meshes, .mesh = quad, .lit = lit, .blended = blended, .texture = texture,
                          .first = l.instances.size(), .count = 1});
    l.instances.push_back(one);
  };
  meshes(true, false, nullptr);
  meshes(false, false, nullptr);
  l.commands.push_back({.kind = DrawCommand::Kind::Sky, .count = 6});
  meshes(true, true, nullptr);
  meshes(false, true, disc);
  l.particles.push_back({glm::vec4(0.0f, 0.0f, 0.5f, 1e-3f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)});
  l.commands.push_back({.kind = DrawCommand::Kind::Particles, .count = 1});
  // Three equal corners make a triangle without area.
  for (int i = 0; i < 3; ++i) l.sceneText.push_back({glm::vec3(0.0f, 0.0f, 0.5f), glm::vec2(0.0f), glm::vec4(0.0f)});
  l.commands.push_back({.kind = DrawCommand::Kind::SceneText, .count = 3});
  // The third value is {radius, mode}: this triangle uses the rounded-shape mode, the next one the
  // glyph mode, as gatherOverlay() writes them.
  for (int i = 0; i < 3; ++i) l.overlay.push_back({glm::vec2(0.0f), glm::vec4(0.0f), glm::vec2(0.0f, 1.0f), glm::vec2(0.0f), glm::vec4(0.0f)});
  for (int i = 0; i < 3; ++i) l.overlay.push_back({glm::vec2(0.0f), glm::vec4(0.0f), glm::vec2(0.0f, 3.0f), glm::vec2(0.0f), glm::vec4(0.0f)});
  l.commands.push_back({.kind = DrawCommand::Kind::Overlay, .count = 6});
  return l;
}

// Needs the view filled in first: culling, depths and sorting all read the camera values from it.
void DrawList::gatherScene(const RenderWorld& world, const MeshPtr& quad, GlyphAtlas& atlas) {
  const glm::vec3 camPos = view.cameraPosition;
  const glm::vec3 camForward = view.cameraForward;
  const auto planes = frustumPlanes(view.viewProj);

  // Opaque instances into batches, see-through ones into a list to sort.
  for (Batch& b : batches_) {
    // Batches survive from frame to frame with their key and mesh; one that gets no instances this
    // time is skipped further down.
    b.instances.clear();
    b.depths.clear();
  }
  transparent_.clear();
  static const Material kDefaultMaterial{};
  for (MeshRenderer* r : world.meshes.items()) {
    if (!r->mesh) continue;
    const Material* mat = r->sharedMaterial() ? r->sharedMaterial() : &kDefaultMaterial;
    const glm::mat4& model = r->transform().localToWorld();
    const glm::vec3 centre(model[3]);
    // The sphere is centred on the object's origin, so the mesh's bounding radius has to be
    // measured from the mesh's own origin.
    if (!sphereVisible(planes, centre, r->mesh->boundingRadius() * maxScale(model))) {
      ++stats.culled;
      continue;
    }
    const BatchKey key{r->mesh.get(), mat->lit};
    if (mat->blends()) {
      // The depth is the distance along the view direction, not the straight line to the camera.
      // The item points at the renderer's mesh pointer instead of copying it, so the renderers
      // must stay put until the commands are made below.
      transparent_.push_back({r->sortingOrder, glm::dot(centre - camPos, camForward), r->serial(), key, &r->mesh, nullptr, {model, toVec(mat->color)}});
    } else {
      Batch& b = batchFor(key, r->mesh);
      b.instances.push_back({model, toVec(mat->color)});
      b.depths.push_back(glm::dot(centre - camPos, camForward));
    }
  }
  const float quadRadius = quad ? quad->boundingRadius() : 1.0f;
  for (SpriteRenderer* s : world.sprites.items()) {
    if (s->color.a <= 0.0f || !quad) continue;
    // The size goes into the matrix, so culling sees it: an unscaled 2 x 4 sprite has a largest
    // scale of 4.
    const glm::mat4 model = glm::scale(s->transform().localToWorld(), glm::vec3(s->size, 1.0f));
    const glm::vec3 centre(model[3]);
    if (!sphereVisible(planes, centre, quadRadius * maxScale(model))) {
      ++stats.culled;
      continue;
    }
    // Without a texture the border is set to 0, so plain sprites with different borders still
    // share a key.
    const BatchKey key{quad.get(), false, s->texture.get(), s->texture ? s->sliceBorder : 0.0f};
    // A textured sprite is sorted with the see-through ones even at full alpha, since its texture
    // may have transparent parts.
    if (s->color.a < 1.0f || s->texture) {
      transparent_.push_back({s->sortingOrder, glm::dot(centre - camPos, camForward), s->serial(), key, &quad, s->texture ? &s->texture : nullptr,
                              {model, toVec(s->color)}});
    } else {
      Batch& b = batchFor(key, quad);
      b.instances.push_back({model, toVec(s->color)});
      b.depths.push_back(glm::dot(centre - camPos, camForward));
    }
  }
  // Sorting order wins, then far before near. The serial settles ties, because std::sort keeps no
  // order among equals and they could otherwise swap between frames.
  std::sort(transparent_.begin(), transparent_.end(), [](const TransparentItem& a, const TransparentItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.serial < b.serial;
  });

  // One instance list for the frame: opaque batches first, then the sorted see-through ones,
  // consecutive instances of one kind drawn together. Opaque things go near to far, batches by
  // their nearest instance: on a software rasterizer most of a frame is spent shading pixels,
  // and the depth test then skips what is hidden (the ground under the tiles, a tile's base
  // under its top) before shading it. Measured on llvmpipe: about a fifth of the frame.
  batchOrder_.clear();
  for (Batch& b : batches_) {
    // min_element on an empty list would return its end, which must not be read.
    if (b.instances.empty()) continue;
    b.nearest = *std::min_element(b.depths.begin(), b.depths.end());
    // These pointers stay valid because no batch is added after this point.
    batchOrder_.push_back(&b);
  }
  std::sort(batchOrder_.begin(), batchOrder_.end(), [](const Batch* a, const Batch* b) { return a->nearest < b->nearest; });
  for (const Batch* b : batchOrder_) {
    commands.push_back({.kind = DrawCommand::Kind::Meshes, .mesh = b->mesh, .lit = b->key.lit, .first = instances.size(), .count = b->instances.size()});
    // Sorts indices, not the instances themselves, because depths and instances are parallel
    // lists: depths {7, 2, 5} give the order {1, 2, 0}.
    order_.resize(b->instances.size());
    for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t x, std::uint32_t y) { return b->depths[x] < b->depths[y]; });
    for (std::uint32_t i : order_) instances.push_back(b->instances[i]);
  }
  // A hazy sky behind the opaque things, only where none stands, and only above the horizon:
  // below it the haze is the clear colour (a flat sky is the clear colour throughout).
  if (view.haze && view.horizonY < 1.0f) commands.push_back({.kind = DrawCommand::Kind::Sky, .count = 6});
  // Only neighbours with the same key are merged, as the drawing order must hold: keys A A B A
  // make three commands, not two.
  for (std::size_t i = 0; i < transparent_.size();) {
    std::size_t j = i + 1;
    while (j < transparent_.size() && transparent_[j].key == transparent_[i].key) ++j;
    const TransparentItem& t = transparent_[i];
    commands.push_back({.kind = DrawCommand::Kind::Meshes, .mesh = *t.mesh, .lit = t.key.lit, .blended = true,
                        .texture = t.texture ? *t.texture : TexturePtr{}, .sliceBorder = t.key.sliceBorder,
                        .first = instances.size(), .count = j - i});
    for (std::size_t k = i; k < j; ++k) instances.push_back(transparent_[k].instance);
    i = j;
  }
  stats.instances = static_cast<int>(instances.size());

  // Particles of every emitter in one draw, far ones first.
  unsortedParticles_.clear();
  // Particles are not culled; each one's size travels in the w of its centre.
  for (ParticleEmitter* e : world.particles.items())
    for (const Particle& p : e->particles()) unsortedParticles_.push_back({glm::vec4(p.position, p.size), toVec(e->colorOf(p))});
  if (!unsortedParticles_.empty()) {
    particleOrder_.clear();
    for (std::size_t i = 0; i < unsortedParticles_.size(); ++i)
      particleOrder_.emplace_back(glm::dot(glm::vec3(unsortedParticles_[i].centerSize) - camPos, camForward), i);
    // A stable sort leaves particles at equal depth in the order they were gathered, so they do
    // not flicker.
    std::stable_sort(particleOrder_.begin(), particleOrder_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [d, i] : particleOrder_) particles.push_back(unsortedParticles_[i]);
    commands.push_back({.kind = DrawCommand::Kind::Particles, .count = particles.size()});
    stats.particles = static_cast<int>(particles.size());
  }

  // Scene labels: glyph quads in each label's own plane, all in one draw.
  for (TextMesh* t : world.texts.items()) {
    // Written as !(size > 0) so that a NaN size is skipped as well.
    if (t->text.empty() || t->color.a <= 0.0f || !(t->size > 0.0f)) continue;
    constexpr float kLabelPixels = 64.0f;  // glyph resolution used for labels
    const TextLayout layout = atlas.layout(t->text, kLabelPixels, t->bold, alignOf(t->align));
    // World units per layout pixel, so that one line is `size` tall.
    const float lines = static_cast<float>(std::count(t->text.begin(), t->text.end(), '\n') + 1);
    const float lineHeight = layout.size.y > 0.0f ? layout.size.y / lines : kLabelPixels;
    // Two lines laid out 150 pixels tall make 75 a line, so a label of size 1.5 gets 0.02 units a
    // pixel.
    const float unit = t->size / lineHeight;
    const glm::mat4& model = t->transform().localToWorld();
    // Layout y runs from 0 down to minus the height; adding half the height centres the block on
    // the object, so 80 pixels span 40 to -40.
    const float top = layout.size.y * 0.5f;
    const glm::vec4 c = toVec(t->color);
    for (const GlyphQuad& q : layout.quads) {
      // A camera looking along +z has +x on its right, so the layout's x runs along local +x.
      auto at = [&](float x, float y) { return glm::vec3(model * glm::vec4(x * unit, (y + top) * unit, 0.0f, 1.0f)); };
      // Corners run bottom left, bottom right, top right, top left; the two triangles share the
      // diagonal from a to cc.
      const SceneTextVertex a{at(q.min.x, q.min.y), {q.uvMin.x, q.uvMin.y}, c}, b{at(q.max.x, q.min.y), {q.uvMax.x, q.uvMin.y}, c},
          cc{at(q.max.x, q.max.y), {q.uvMax.x, q.uvMax.y}, c}, d{at(q.min.x, q.max.y), {q.uvMin.x, q.uvMax.y}, c};
      sceneText.insert(sceneText.end(), {a, b, cc, a, cc, d});
    }
    stats.glyphs += static_cast<int>(layout.quads.size());
  }
  if (!sceneText.empty()) commands.push_back({.kind = DrawCommand::Kind::SceneText, .count = sceneText.size()});
}

void DrawList::gatherOverlay(const OverlayList& overlayList, GlyphAtlas& atlas) {
  // Shapes and text in painter's order, one draw.
  auto quadVerts = [&](glm::vec2 mn, glm::vec2 mx, glm::vec2 centre, glm::vec2 half, float radius, float mode, glm::vec2 uvMin,
                       glm::vec2 uvMax, const glm::vec4& color) {
    // Each vertex carries its offset from the shape's centre and the shape's half size, besides
    // its position.
    auto v = [&](float x, float y, float u, float w) {
      return OverlayVertex{{x, y}, {x - centre.x, y - centre.y, half.x, half.y}, {radius, mode}, {u, w}, color};
    };
    const OverlayVertex a = v(mn.x, mn.y, uvMin.x, uvMin.y), b = v(mx.x, mn.y, uvMax.x, uvMin.y), c = v(mx.x, mx.y, uvMax.x, uvMax.y),
                        d = v(mn.x, mx.y, uvMin.x, uvMax.y);
    overlay.insert(overlay.end(), {a, b, c, a, c, d});
  };
  for (const OverlayCommand& cmd : overlayList.commands()) {
    if (const auto* r = std::get_if<OverlayRect>(&cmd)) {
      if (!(r->max.x > r->min.x && r->max.y > r->min.y) || r->color.a <= 0.0f) continue;
      const float fill = std::clamp(r->fill, 0.0f, 1.0f);
      if (fill <= 0.0f) continue;
      // Taken from the whole rectangle before the fill cuts it. With a quarter fill from the left
      // of 0..200 the quad spans 0..50, but its offsets are still measured from 100, so the
      // outline of the shape does not shrink with the fill.
      const glm::vec2 centre = (r->min + r->max) * 0.5f, half = (r->max - r->min) * 0.5f;
      glm::vec2 mn = r->min, mx = r->max;
      const float w = (r->max.x - r->min.x) * fill, h = (r->max.y - r->min.y) * fill;
      switch (r->fillOrigin) {
        case FillOrigin::Left: mx.x = r->min.x + w; break;
        case FillOrigin::Right: mn.x = r->max.x - w; break;
        case FillOrigin::Bottom: mx.y = r->min.y + h; break;
        case FillOrigin::Top: mn.y = r->max.y - h; break;
      }
      // Mode 3 is missing here because glyph quads use it.
      const float mode = r->shape == OverlayShape::Diamond  ? 4.0f
                         : r->shape == OverlayShape::Circle ? 2.0f
                         : r->shape == OverlayShape::Rounded ? 1.0f
                                                             : 0.0f;
      // At most half the shorter side: a 40 x 20 rectangle asking for 15 gets 10.
      const float radius = std::clamp(r->cornerRadius, 0.0f, std::min(half.x, half.y));
      quadVerts(mn, mx, centre, half, radius, mode, glm::vec2(0.0f), glm::vec2(0.0f), toVec(r->color));
    } else if (const auto* t = std::get_if<OverlayText>(&cmd)) {
      if (t->text.empty() || !(t->fontSize > 0.0f)) continue;
      TextLayout layout = atlas.layout(t->text, t->fontSize, t->bold, alignOf(t->align));
      if (t->shrinkToFit) {
        // The outline sits around the glyphs, so it needs room too.
        const glm::vec2 room = glm::max(t->max - t->min - glm::vec2(2.0f * t->outlineWidth), glm::vec2(1.0f));
        // The tighter direction decides, and text is never enlarged: a 300 x 40 layout in 150 x 60
        // of room gets min(1, 0.5, 1.5) = 0.5. The text is then laid out again at that size.
        const float scale = std::min({1.0f, room.x / std::max(layout.size.x, 1.0f), room.y / std::max(layout.size.y, 1.0f)});
        if (scale < 1.0f) layout = atlas.layout(t->text, t->fontSize * scale, t->bold, alignOf(t->align));
      }
      const float anchorX = t->align == TextAlign::Left ? t->min.x : t->align == TextAlign::Right ? t->max.x : (t->min.x + t->max.x) * 0.5f;
      // The text hangs down from `top`: at the bottom it starts one text height above the box's
      // lower edge, and in the middle of a box 0..100 a 40 pixel text starts at 70 and ends at 30.
      const float top = t->valign == TextVAlign::Top      ? t->max.y
                        : t->valign == TextVAlign::Bottom ? t->min.y + layout.size.y
                                                          : (t->min.y + t->max.y + layout.size.y) * 0.5f;
      // Whole pixels for the origin, so the text does not shift by fractions of a pixel as its box
      // or size changes.
      const glm::vec2 origin(std::round(anchorX), std::round(top));
      auto emit = [&](glm::vec2 offset, const Color& color) {
        for (const GlyphQuad& q : layout.quads)
          quadVerts(origin + offset + q.min, origin + offset + q.max, glm::vec2(0.0f), glm::vec2(1.0f), 0.0f, 3.0f, q.uvMin, q.uvMax, toVec(color));
      };
      // The copies go in before the text itself, which then covers their middle.
      if (t->outlineWidth > 0.0f && t->outlineColor.a > 0.0f) {
        // An outline from copies of the text around it: eight directions (sixteen for thick outlines).
        const int steps = t->outlineWidth > 2.5f ? 16 : 8;
        for (int k = 0; k < steps; ++k) {
          // Directions are spread evenly over the circle: with eight steps, k = 2 is 90 degrees,
          // straight up.
          const float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(steps);
          emit(glm::vec2(std::cos(a), std::sin(a)) * t->outlineWidth, t->outlineColor);
        }
      }
      emit(glm::vec2(0.0f), t->color);
      // Counts each glyph once, however many outline copies were drawn.
      stats.glyphs += static_cast<int>(layout.quads.size());
    }
  }
  // The overlay's vertices are already in painter's order, so a single command covers shapes and
  // text together.
  if (!overlay.empty()) commands.push_back({.kind = DrawCommand::Kind::Overlay, .count = overlay.size()});
}

}  // namespace qf
