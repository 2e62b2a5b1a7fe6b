/*
 * Forwards routine calls to the engine's scheduler, which is reached through the owner's scene, so
 * each call first checks that the behaviour is attached and the scene live.
 */
#include "engine/core/Behaviour.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace qf {

Behaviour::~Behaviour() = default;

RoutineHandle Behaviour::startRoutine(Routine routine) {
  // attached() must come first: gameObject() and scene() abort on a component without an owner.
  if (!attached() || !gameObject().activeInHierarchy() || !scene().isLive()) {
    spdlog::warn("routine not started: {} on '{}' is not active", typeName(),
                 attached() ? gameObject().name() : std::string("?"));
    return {};
  }
  return engine().routines().start(std::move(routine), *this);
}

void Behaviour::stopRoutine(RoutineHandle handle) {
  if (attached() && scene().isLive()) engine().routines().stop(handle);
}

void Behaviour::stopAllRoutines() {
  if (attached() && scene().isLive()) engine().routines().stopAllOwnedBy(*this);
}

}  // namespace qf
