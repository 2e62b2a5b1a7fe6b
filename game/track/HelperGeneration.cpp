/*
 * Edits the tile under the pointer through Plaque's own methods, so that a tile's look and its
 * flags change together. Two scans by tag collect ids: one climbs from a diamond or gate to its
 * parent tile, the other walks the tiles themselves. The getters that return a list also log it,
 * and saveLists relies on that to put each list under its heading. The Str variants only log and
 * are offered as schema operations.
 */
#include "game/track/HelperGeneration.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/ConsoleLog.h"
#include "engine/services/SettingsStore.h"
#include "game/common/SettingsKeys.h"
#include "game/common/Tags.h"
#include "game/track/Plaque.h"

namespace {

// The comma goes before the id: an empty list given 4 and then 9 becomes ",4,9".
void appendId(std::string& list, int id) {
  list += ',';
  list += std::to_string(id);
}

}  // namespace

// Besides finding the tile, this records its id for lastTileId(). A miss returns null but keeps
// the last id. The object hit must itself carry the tile tag; a hit on a child with another tag
// counts as a miss.
Plaque* HelperGeneration::tileUnderPointer() {
  const qf::Input* input = engine().module<qf::Input>();
  qf::PhysicsWorld* physics = engine().module<qf::PhysicsWorld>();
  if (!input || !physics) return nullptr;
  const std::optional<qf::Ray> ray = input->pointerRay();
  if (!ray) return nullptr;
  const std::optional<qf::RaycastHit> hit = physics->raycast(ray->origin, ray->direction);
  qf::GameObject* object = hit ? hit->gameObject.get() : nullptr;
  if (!object || !object->compareTag(Tags::Plaque)) return nullptr;
  Plaque* tile = object->getComponent<Plaque>();
  if (tile && tile->id != currentId) currentId = tile->id;
  return tile;
}

void HelperGeneration::update() {
  if (!isRunning) return;
  Plaque* tile = tileUnderPointer();
  const qf::Input* input = engine().module<qf::Input>();
  // Checked again here because a null tile has several causes, and "k" must still work when there
  // is no tile.
  if (!input) return;
  // Each key applies on its own, in this order, so "a" and "d" together leave a normal tile.
  if (tile && input->keyPressed("a")) tile->InitMalusColor();
  // makeIncreaser returns the existing gate if there is one, so pressing the key again shows the
  // same gate instead of stacking copies.
  if (tile && input->keyPressed("z"))
    if (qf::GameObject* gate = tile->makeIncreaser()) gate->setActive(true);
  if (tile && input->keyPressed("e"))
    if (qf::GameObject* diamond = tile->makeDiams()) diamond->setActive(true);
  // The diamond and gate are switched off, not destroyed. The tile keeps its references, so "e"
  // and "z" bring the same objects back.
  if (tile && input->keyPressed("d")) {
    tile->resetMalus();
    if (qf::GameObject* diamond = tile->diams.get()) diamond->setActive(false);
    if (qf::GameObject* gate = tile->Increaser.get()) gate->setActive(false);
  }
  if (input->keyPressed("k")) saveLists();
}

void HelperGeneration::saveLists() {
  // Each list's own line is the bare list (what gets copied out); the line before says which
  // list it is and how its ids count.
  qf::ConsoleLog::log(std::string(kDiamsHeading));
  // Each getter logs its list as it builds it, so it has to be called straight after its heading.
  const std::string diamonds = getDiams();
  qf::ConsoleLog::log(std::string(kIncreaserHeading));
  const std::string gates = getIncreaser();
  qf::ConsoleLog::log(std::string(kMalusHeading));
  const std::string malus = getMalus();
  qf::SettingsStore* store = engine().module<qf::SettingsStore>();
  // Without a settings store the lists have still reached the log; only the saving is skipped.
  if (!store) return;
  store->set(SettingsKeys::listDiams, diamonds);
  store->set(SettingsKeys::listIncreaser, gates);
  store->set(SettingsKeys::listMalus, malus);
}

// Only the direct parent is examined, so an object nested deeper under a tile is left out. Two
// matching children of one tile list its id twice.
std::string HelperGeneration::parentTileIds(std::string_view tag) const {
  std::string list;
  for (const qf::GameObject* object : scene().findAllWithTag(tag)) {
    // A diamond or gate is listed by the tile it stands on; one outside a tile has no id.
    const qf::Transform* parent = object->transform().parent();
    const Plaque* tile = parent ? parent->gameObject().getComponent<Plaque>() : nullptr;
    if (tile) appendId(list, tile->id);
  }
  return list;
}

std::string HelperGeneration::malusIds(bool rowMajor) const {
  std::string list;
  for (const qf::GameObject* object : scene().findAllWithTag(Tags::Plaque)) {
    const Plaque* tile = object->getComponent<Plaque>();
    if (tile && tile->isMalus) appendId(list, rowMajor ? tile->idH : tile->id);
  }
  return list;
}

std::string HelperGeneration::getDiams() {
  std::string list = parentTileIds(Tags::Diams);
  qf::ConsoleLog::log(list);
  return list;
}

std::string HelperGeneration::getIncreaser() {
  std::string list = parentTileIds(Tags::Increaser);
  qf::ConsoleLog::log(list);
  return list;
}

std::string HelperGeneration::getMalus() {
  std::string list = malusIds(true);
  qf::ConsoleLog::log(list);
  return list;
}

void HelperGeneration::getDiamsStr() { qf::ConsoleLog::log(parentTileIds(Tags::Diams)); }
void HelperGeneration::getIncreaserStr() { qf::ConsoleLog::log(parentTileIds(Tags::Increaser)); }
// Uses the column-major id, unlike getMalus(), so the two malus lists can differ for the same
// tiles.
void HelperGeneration::getMalusStr() { qf::ConsoleLog::log(malusIds(false)); }

void HelperGeneration::describe(qf::SchemaBuilder<HelperGeneration>& s) {
  s.op("getDiamsStr", &HelperGeneration::getDiamsStr)
      .op("getIncreaserStr", &HelperGeneration::getIncreaserStr)
      .op("getMalusStr", &HelperGeneration::getMalusStr);
}
