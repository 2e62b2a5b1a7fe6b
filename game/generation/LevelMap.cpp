/*
 * Takes a snapshot of a generated level: of copies the generator's colours and positions, then
 * walks the tiles under the plaque container and sorts each into at most one list while drawing
 * its letter into the grid. The other methods read only that snapshot, so they need no generator.
 * Without a container the colours are still filled in and the grid stays empty.
 */
#include "game/generation/LevelMap.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "game/common/ColorWallType.h"
#include "game/generation/PlaqueGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "game/track/Increaser.h"
#include "game/track/Plaque.h"

LevelMap LevelMap::of(const PlaqueGenerator& generator, int level) {
  LevelMap map;
  map.level = level;
  map.skyIndex = generator.skyIndex();
  map.startColor = std::string(colorWallTypeName(generator.startColorType()));
  map.wallColor = std::string(colorWallTypeName(generator.wallColorType()));
  map.columns = std::max(generator.nbX, 1);
  const int used = generator.lastChangeColor;
  // lastChangeColor is set even when the drawn template turns out unusable, so the name is taken
  // only if a wall really stands.
  if (used >= 0 && static_cast<std::size_t>(used) < generator.listChangeColorsPf.size() && generator.changeColorWall())
    if (const qf::GameObject* pf = generator.listChangeColorsPf[static_cast<std::size_t>(used)].get()) map.wallTemplate = pf->name();
  // A sky index of -1, from before the build, is read as entry 0; an empty list falls back to
  // skyColor0.
  const auto sky = static_cast<std::size_t>(std::max(map.skyIndex, 0));
  map.sky = sky < generator.listColorsSky.size() ? generator.listColorsSky[sky] : generator.skyColor0;
  map.startPaint = generator.firstColor;
  map.wallPaint = generator.secondColor;
  if (const qf::GameObject* wall = generator.changeColorWall().get()) map.wallZ = wall->transform().position().z;
  map.finishZ = generator.groundArrivePosition.z;

  const qf::GameObject* container = generator.plaqueContainer.get();
  if (!container) return map;
  const int width = std::max(generator.nbX, 1);
  for (const qf::GameObject& tile : container->children()) {
    const Plaque* p = tile.getComponent<Plaque>();
    if (!p || p->idH < 0) continue;
    char letter = p->hasBonusLook() ? 'b' : 'o';
    const qf::GameObject* d = p->diams.get();
    const qf::GameObject* g = p->Increaser.get();
    const Increaser* gate = g ? g->getComponent<Increaser>() : nullptr;
    // The order of these tests matches generateGroupPlaque: diamond, gate, then malus. An inactive
    // diamond or gate does not count.
    if (d && d->activeSelf()) {
      map.diamonds.push_back(p->idH);
      letter = 'D';
    } else if (gate && g->activeSelf()) {
      (gate->isIncrease ? map.grow : map.shrink).push_back(p->idH);
      letter = gate->isIncrease ? 'G' : 'S';
      const qf::MeshRenderer* look = g->getComponentInChildren<qf::MeshRenderer>();
      // Works on a copy of the colour, so forcing alpha to 1 leaves the material alone.
      qf::Color tint = look && look->sharedMaterial() ? look->sharedMaterial()->color : (gate->isIncrease ? map.startPaint : map.wallPaint);
      tint.a = 1.0f;
      map.gateColors[p->idH] = tint;
    } else if (p->isMalus) {
      map.pink.push_back(p->idH);
      letter = 'P';
    }
    const auto row = static_cast<std::size_t>(p->idH / width);
    const auto col = static_cast<std::size_t>(p->idH % width);
    // Rows appear as tiles are met, and cells without a tile stay spaces. rowZ must grow together
    // with rows, since both are indexed by row.
    if (map.rows.size() <= row) {
      map.rows.resize(row + 1, std::string(static_cast<std::size_t>(width), ' '));
      map.rowZ.resize(row + 1);
    }
    map.rows[row][col] = letter;
    map.rowZ[row] = tile.transform().position().z;
  }
  // The generator lays tiles column by column, so the indices were not collected in ascending
  // order.
  for (auto* list : {&map.diamonds, &map.grow, &map.shrink, &map.pink}) std::sort(list->begin(), list->end());
  return map;
}

// Rows outside the grid count as not free. Malus tiles do not block a row.
bool LevelMap::rowIsFree(int r) const {
  if (r < 0 || static_cast<std::size_t>(r) >= rows.size()) return false;
  return rows[static_cast<std::size_t>(r)].find_first_of("DGS") == std::string::npos;
}

std::string LevelMap::toJson() const {
  // ordered_json keeps the keys in the order they are inserted here.
  nlohmann::ordered_json j;
  j["level"] = level;
  j["skyIndex"] = skyIndex;
  j["startColor"] = startColor;
  j["wallColor"] = wallColor;
  j["wallTemplate"] = wallTemplate;
  j["diamonds"] = diamonds;
  j["grow"] = grow;
  j["shrink"] = shrink;
  j["pink"] = pink;
  j["breakableWalls"] = breakableWalls;
  return j.dump();
}

std::string LevelMap::toText() const {
  std::string out;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) out += *it + "\n";
  return out;
}
