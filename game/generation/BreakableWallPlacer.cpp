#include "game/generation/BreakableWallPlacer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "game/control/GameManager.h"
#include "game/generation/PlaqueGenerator.h"
#include "game/track/Plaque.h"

void BreakableWallPlacer::update() {
  if (placed_) return;
  const PlaqueGenerator* g = generator.get();
  const qf::GameObject* container = g ? g->plaqueContainer.get() : nullptr;
  if (!g || !g->built() || !container) return;
  placed_ = true;
  const qf::GameObject* wall = wallPf.get();
  if (!wall || count <= 0) return;

  // A row is free when none of its tiles shows a gate or a diamond; its z is where it lies.
  const int width = std::max(g->nbX, 1);
  std::map<int, bool> freeRow;
  std::map<int, float> rowZ;
  for (const qf::GameObject& tile : container->children()) {
    const Plaque* p = tile.getComponent<Plaque>();
    if (!p || p->idH < 0) continue;
    const int row = p->idH / width;
    const bool busy = (p->diams && p->diams->activeSelf()) || (p->Increaser && p->Increaser->activeSelf());
    auto [it, fresh] = freeRow.try_emplace(row, !busy);
    if (!fresh) it->second = it->second && !busy;
    rowZ[row] = tile.transform().position().z;
  }
  const float wallZ = g->changeColorWall() ? g->changeColorWall()->transform().position().z : -1e9f;
  std::vector<int> candidates;
  for (const auto& [row, free] : freeRow) {
    if (!free || row < firstRow || row > lastRow) continue;
    const float pitch = rowZ.count(row + 1) ? rowZ[row + 1] - rowZ[row] : 2.52f;
    if (std::abs(rowZ[row] - wallZ) < static_cast<float>(colourWallMargin) * pitch) continue;
    candidates.push_back(row);
  }

  // The level's own draws: its number spread over 32 bits (unsigned, so any number wraps).
  std::mt19937 draws(static_cast<std::uint32_t>(GameManager::currentLevelIndex) * 2654435761u + 97u);
  std::shuffle(candidates.begin(), candidates.end(), draws);
  for (int row : candidates) {
    if (static_cast<int>(rows_.size()) >= count) break;
    if (std::any_of(rows_.begin(), rows_.end(), [&](int r) { return std::abs(r - row) < minGap; })) continue;
    rows_.push_back(row);
  }
  std::sort(rows_.begin(), rows_.end());
  for (int row : rows_) {
    qf::GameObject& w = scene().instantiate(*wall, g->ParentLevel.get());
    w.transform().setPosition({0.0f, 0.0f, rowZ[row]});
  }
}

void BreakableWallPlacer::describe(qf::SchemaBuilder<BreakableWallPlacer>& s) {
  s.field("generator", &BreakableWallPlacer::generator)
      .field("wallPf", &BreakableWallPlacer::wallPf)
      .field("count", &BreakableWallPlacer::count)
      .field("firstRow", &BreakableWallPlacer::firstRow)
      .field("lastRow", &BreakableWallPlacer::lastRow)
      .field("minGap", &BreakableWallPlacer::minGap)
      .field("colourWallMargin", &BreakableWallPlacer::colourWallMargin);
}
