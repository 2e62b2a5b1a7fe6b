/*
 * Runs the character through phases tested in a fixed order, where the phase that applies ends the
 * frame; the watch over the thrown painter is the exception and lets the frame go on. Steering
 * enters `input` as a direction, turns the body through the ground normal and becomes a velocity
 * in motionStep(). The motion and painter helpers use the game manager unchecked and rely on
 * update() having returned when there is none.
 */
#include "game/player/Movement.h"

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Rotation.h"
#include "engine/core/Schema.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/common/AnimFlags.h"
#include "game/control/GameManager.h"
#include "game/display/CameraFollow.h"
#include "game/player/FloatedJoystick.h"
#include "game/common/Sounds.h"

namespace {
constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr float kGroundRay = 100.0f;
constexpr float kSideLimit = 11.0f;
// A thrown painter this far below the track has left the world (a throw strong enough to clear
// every gate and the end of the ground): it would fall for ever and the level would never end.
constexpr float kFallenOffWorldY = -30.0f;
}  // namespace

void Movement::start() { controller = qf::Ref<qf::CharacterController>(gameObject().getComponent<qf::CharacterController>()); }

void Movement::setFlag(std::string_view name, bool value) {
  if (playerAnimator) playerAnimator->setBool(name, value);
}

void Movement::GetAlignement() {
  qf::PhysicsWorld* physics = engine().module<qf::PhysicsWorld>();
  if (!physics) return;
  const qf::Transform& t = transform();
  if (auto hit = physics->raycast(t.position(), -t.up(), kGroundRay, static_cast<std::uint32_t>(mask))) normal = hit->normal;
}

void Movement::face(const glm::vec3& direction, bool smoothed) {
  // The heading is applied first and the lean second, so the body tilts with the slope whichever
  // way it faces.
  const glm::quat target = qf::rotation::fromTo(kWorldUp, normal) * qf::rotation::look(direction);
  qf::Transform& t = transform();
  t.setRotation(smoothed ? qf::rotation::interpolate(t.rotation(), target, 10.0f * engine().time().deltaTime) : target);
}

void Movement::motionStep() {
  const float s = moveSpeed + GameManager::instance->bonusSpeed;
  // Overwrites the direction with a velocity, so `input` has to be set anew before each call.
  // Direction (0, 0, 1) with speed 13 and gravity -100 becomes (0, -100, 13), and a 0.02 s frame
  // moves (0, -2, 0.26).
  input = {input.x * s, gravity + input.y * s, input.z * s};
  const glm::vec3 motion = input * engine().time().deltaTime;
  if (controller) {
    controller->move(motion);
  } else {
    transform().translate(motion, qf::Space::World);
  }
}

float Movement::painterSpeed() const {
  qf::GameObject* container = GameManager::instance->painterContainer.get();
  const qf::Rigidbody* rb = container ? container->getComponent<qf::Rigidbody>() : nullptr;
  // Without a painter body the speed counts as 0, which update() takes for a painter at rest.
  return rb ? glm::length(rb->velocity()) : 0.0f;
}

void Movement::holdPainterFallenOffWorld() {
  qf::GameObject* container = GameManager::instance->painterContainer.get();
  qf::Rigidbody* rb = container ? container->getComponent<qf::Rigidbody>() : nullptr;
  // Held where it fell, so it reads as at rest and the level ends on the gates it passed.
  if (rb && !rb->isKinematic() && container->transform().position().y < kFallenOffWorldY) rb->setKinematic(true);
}

void Movement::update() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->isGameStarted) return;

  // Tested before the running and throwing phases, so a loss also ends one already under way; no
  // motion step follows.
  if (GameManager::gameOver) {
    if (gm->painterContainer) gm->painterContainer->setActive(false);
    setFlag(AnimFlags::isCry, true);
    input = {0.0f, 0.0f, -1.0f};
    face(input, false);
    if (gameOverPanel) gameOverPanel->setActive(true);
    return;
  }

  // All of these must hold before the painter is watched; the last one closes the watch once the
  // popup has started, so it starts once.
  if (timeToGoLancer && isFirestLancer && gm->isBlockPOwer && gm->isWaitForScore && !isPopupScoreActived) {
    holdPainterFallenOffWorld();
    const float speed = painterSpeed();
    if (speed <= 3.0f) {
      // Tested before the object is switched on below, so the sound is not repeated while the
      // fireworks stay on.
      if (fireWork && !fireWork->activeSelf()) Sounds::play(engine(), Sounds::Firework);
      if (fireWork) fireWork->setActive(true);
      if (fireWorkBottom) fireWorkBottom->setActive(true);
    }
    if (speed <= 0.0f) {
      if (fireWork) fireWork->setActive(true);
      isPopupScoreActived = true;
      Sounds::play(engine(), Sounds::Land);
      gm->startRoutine(gm->goScorePopup());
    }
  }

  if (gm->isModeLancer) {
    // The approach lasts until the summed frame times reach 1 s, about 50 frames of 0.02 s; the
    // frame that finds it complete goes on to the stance below.
    if (timeBeforLance >= 1.0f) {
      timeToGoLancer = true;
    } else {
      input = {0.0f, 0.0f, 1.0f};
      face(input, true);
      motionStep();
      timeBeforLance += engine().time().deltaTime;
      return;
    }
  }

  if (isFirestLancer) return;

  if (gm->isModeLancer && timeToGoLancer) {
    if (gm->cameraFollow) gm->cameraFollow->target = gm->painterContainer;
    if (gm->painterColor && gm->painter) gm->painterColor->transform().setParent(&gm->painter->transform(), true);
    setFlag(AnimFlags::isRun, false);
    setFlag(AnimFlags::isLancer, true);
    isFirestLancer = true;
    input = {0.0f, 0.0f, 1.0f};
    face(input, false);
    return;
  }

  const float h = floatedJoystick ? floatedJoystick->Horizontal() : 0.0f;
  const float v = floatedJoystick ? floatedJoystick->Vertical() : 0.0f;
  const bool editMode = gm->getIsEditMod();
  // The fixed forward part of 1 keeps the vector from being zero, so it can be normalized: full
  // right gives about (0.71, 0, 0.71). Edit mode takes the raw stick and can stand still.
  input = editMode ? glm::vec3(h, 0.0f, v) : glm::normalize(glm::vec3(h, 0.0f, 1.0f));
  setFlag(AnimFlags::isRun, h != 0.0f || v != 0.0f);
  if (!editMode) {
    setFlag(AnimFlags::isRun, true);
    moveSpeed = 13.0f;
  }
  const float x = transform().position().x;
  // Only outward steering is replaced: at x = 12 a pull to the right runs straight on, while a
  // pull to the left still works.
  if ((h < 0.0f && x < -kSideLimit) || (h > 0.0f && x > kSideLimit)) input = {0.0f, 0.0f, 1.0f};
  // The normal has to be fresh before face() leans the body onto it.
  GetAlignement();
  if (input != glm::vec3(0.0f)) face(input, true);
  // The designer steers freely, backwards too, but never off the world: a step that would leave
  // the ground (behind the start of the track) is not taken; along the edge it slides.
  if (editMode && input != glm::vec3(0.0f)) {
    // The same distance motionStep() covers at full deflection, so the ray tests the place the
    // step leads to.
    const float reach = (moveSpeed + gm->bonusSpeed) * engine().time().deltaTime;
    if (!groundUnder(input * reach)) {
      const glm::vec3 across{input.x, 0.0f, 0.0f}, along{0.0f, 0.0f, input.z};
      // Sideways is tried first, then lengthwise; if both lose the ground, only the fall speed is
      // left.
      input = groundUnder(across * reach) ? across : groundUnder(along * reach) ? along : glm::vec3(0.0f);
    }
  }
  motionStep();
}

bool Movement::groundUnder(const glm::vec3& step) const {
  qf::PhysicsWorld* physics = engine().module<qf::PhysicsWorld>();
  if (!physics) return true;
  const qf::Transform& t = transform();
  // Looked for a body's width ahead of the step: a capsule whose centre is still over the edge
  // slides off it.
  const glm::vec3 flat{step.x, 0.0f, step.z};
  const float reach = controller ? controller->radius() : 0.0f;
  // With a radius of 0.5, a step of 0.26 is tested 0.76 ahead. A zero step skips the normalize,
  // which would divide by zero.
  const glm::vec3 ahead = glm::length(flat) > 0.0f ? step + glm::normalize(flat) * reach : step;
  return physics->raycast(t.position() + ahead, -t.up(), kGroundRay, static_cast<std::uint32_t>(mask)).has_value();
}

void Movement::describe(qf::SchemaBuilder<Movement>& s) {
  s.field("moveSpeed", &Movement::moveSpeed)
      .field("gravity", &Movement::gravity)
      .field("mask", &Movement::mask)
      .field("floatedJoystick", &Movement::floatedJoystick)
      .field("playerAnimator", &Movement::playerAnimator)
      .field("fireWork", &Movement::fireWork)
      .field("fireWorkBottom", &Movement::fireWorkBottom)
      .field("gameOverPanel", &Movement::gameOverPanel);
}
