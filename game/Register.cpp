#include "game/Register.h"

#include "engine/core/TypeRegistry.h"
#include "game/control/GameManager.h"
#include "game/finale/RewardEffect.h"
#include "game/ink/IncreaseEncre.h"
#include "game/generation/PlaqueGenerator.h"
#include "game/generation/RandomNumberSeed.h"
#include "game/track/BonusXP.h"
#include "game/track/ChangeColor.h"
#include "game/track/Diams.h"
#include "game/track/Increaser.h"
#include "game/track/Plaque.h"
#include "game/track/Wall.h"
#include "game/track/initColorEffect.h"
#include "game/track/pfPOINT.h"

void registerGameTypes() {
  qf::TypeRegistry& types = qf::TypeRegistry::global();
  types.add<GameManager>("GameManager");
  types.add<IncreaseEncre>("IncreaseEncre");
  types.add<RewardEffect>("RewardEffect");
  // Level generation and track pieces.
  types.add<PlaqueGenerator>("PlaqueGenerator");
  types.add<RandomNumberSeed>("RandomNumberSeed");
  types.add<Plaque>("Plaque");
  types.add<Diams>("Diams");
  types.add<Increaser>("Increaser");
  types.add<BonusXP>("BonusXP");
  types.add<pfPOINT>("pfPOINT");
  types.add<ChangeColor>("ChangeColor");
  types.add<initColorEffect>("initColorEffect");
  types.add<Wall>("Wall");
}
