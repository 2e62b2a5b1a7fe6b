#include "game/generation/BreakableWallPlacer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/services/Random.h"
#include "game/control/GameManager.h"
#include "game/generation/PlaqueGenerator.h"

void BreakableWallPlacer::update() {
  if (placed_) return;
  const PlaqueGenerator* g = generator.get();
  if (!g || !g->built()) return;
  placed_ = true;
  const qf::GameObject* wall = wallPf.get();
  if (!wall || count <= 0) return;

  // A row is free when none of its tiles carries a gate or a diamond: the generator's placement
  // marks say so, without a look at the 1,512 tiles.
  auto rowIsFree = [g](int row) {
    for (int c = 0; c < g->nbX; ++c)
      if (g->carriesDiamondOrGate(row * g->nbX + c)) return false;
    return true;
  };
  const qf::GameObject* colourWall = g->changeColorWall().get();
  const std::optional<float> wallZ = colourWall ? std::optional<float>(colourWall->transform().position().z) : std::nullopt;
  const float pitch = PlaqueGenerator::tilePitchFor(g->sizeScale);
  std::vector<int> candidates;
  for (int row = std::max(firstRow, 0); row <= std::min(lastRow, g->nbY - 1); ++row) {
    if (!rowIsFree(row)) continue;
    if (wallZ && std::abs(g->rowZ(row) - *wallZ) < static_cast<float>(colourWallMargin) * pitch) continue;
    candidates.push_back(row);
  }

  // The level's own draws: its number spread over 32 bits (unsigned, so any number wraps). The
  // candidates are put in a random order by Fisher-Yates with the engine's fixed int mapping:
  // mt19937's raw outputs are the same everywhere, std::shuffle's use of them is not.
  std::mt19937 draws(static_cast<std::uint32_t>(GameManager::currentLevelIndex) * 2654435761u + 97u);
  for (std::size_t i = candidates.size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(qf::Random::mapInt(static_cast<std::uint32_t>(draws()), 0, static_cast<std::int32_t>(i)));
    std::swap(candidates[i - 1], candidates[j]);
  }
  for (int row : candidates) {
    if (static_cast<int>(rows_.size()) >= count) break;
    if (std::any_of(rows_.begin(), rows_.end(), [&](int r) { return std::abs(r - row) < minGap; })) continue;
    rows_.push_back(row);
  }
  std::sort(rows_.begin(), rows_.end());
  for (int row : rows_) {
    qf::GameObject& w = scene().instantiate(*wall, g->ParentLevel.get());
    w.transform().setPosition({0.0f, 0.0f, g->rowZ(row)});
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
