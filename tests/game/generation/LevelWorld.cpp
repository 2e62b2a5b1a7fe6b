#include "game/generation/LevelWorld.h"

namespace qf::test {

// Edit mode is private to GameManager and nothing in the game sets it. Tests reach it through the
// one door the language leaves open for this: explicit instantiation ignores access checks.
bool GameManager::*editModeMember();
template <bool GameManager::*M>
struct EditModeAccess {
  friend bool GameManager::*editModeMember() { return M; }
};
template struct EditModeAccess<&GameManager::isEditMod>;

void setEditMode(GameManager& gm, bool on) { gm.*editModeMember() = on; }

}  // namespace qf::test
