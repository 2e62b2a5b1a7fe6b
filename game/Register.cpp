/*
 * Fills the global type registry with the game's behaviours, one call per class: the template
 * argument gives the C++ type, the string the name that scene data uses. The compiler checks the
 * type but not the string, so a misspelled name still builds. A new behaviour needs both its
 * include and its own line here.
 */
#include "game/Register.h"

#include "engine/core/TypeRegistry.h"
#include "game/control/GameManager.h"
#include "game/display/BoostTrail.h"
#include "game/display/CameraFollow.h"
#include "game/display/HudClearance.h"
#include "game/display/LoadResolution.h"
#include "game/display/NextLevelLabel.h"
#include "game/display/PauseMenu.h"
#include "game/display/ScreenshotManager.h"
#include "game/display/ShowWhileTouched.h"
#include "game/display/SoundToggle.h"
#include "game/display/SteerHint.h"
#include "game/display/TapToContinue.h"
#include "game/finale/EndAnimationGood.h"
#include "game/finale/InertCopy.h"
#include "game/finale/RewardEffect.h"
#include "game/finale/SkillManager.h"
#include "game/finale/Throw.h"
#include "game/finale/ThrowBonus.h"
#include "game/finale/UpgradeButtonLook.h"
#include "game/finale/increasePowerBonus.h"
#include "game/player/FloatedJoystick.h"
#include "game/player/Movement.h"
#include "game/ink/IncreaseEncre.h"
#include "game/ink/InkGaugeLook.h"
#include "game/generation/BreakableWallPlacer.h"
#include "game/generation/PlaqueGenerator.h"
#include "game/generation/RandomNumberSeed.h"
#include "game/track/BonusXP.h"
#include "game/track/ChangeColor.h"
#include "game/track/Diams.h"
#include "game/track/GateSymbol.h"
#include "game/track/HelperGeneration.h"
#include "game/track/Increaser.h"
#include "game/track/Plaque.h"
#include "game/track/TrackSweeper.h"
#include "game/track/Wall.h"
#include "game/track/WallDebris.h"
#include "game/track/initColorEffect.h"
#include "game/track/pfPOINT.h"

void registerGameTypes() {
  // Held by reference, so the entries land in the same registry that registerUiTypes() fills and
  // not in a copy.
  qf::TypeRegistry& types = qf::TypeRegistry::global();
  types.add<GameManager>("GameManager");
  // GameManager reaches one of these through its increase field: awake() makes the manager its
  // sizeListener, and changeEncre(), decEncre() and incEncre() pass straight on to it.
  types.add<IncreaseEncre>("IncreaseEncre");
  types.add<InkGaugeLook>("InkGaugeLook");
  // Player, finale and display.
  types.add<Movement>("Movement");
  types.add<FloatedJoystick>("FloatedJoystick");
  // The lower-case first letter is the class's own spelling, and the string repeats it exactly.
  types.add<increasePowerBonus>("increasePowerBonus");
  types.add<ThrowBonus>("ThrowBonus");
  types.add<InertCopy>("InertCopy");
  types.add<Throw>("Throw");
  types.add<EndAnimationGood>("EndAnimationGood");
  // goScorePopup() looks for this component on panelScore2 and skips the reward labels when there
  // is none.
  types.add<RewardEffect>("RewardEffect");
  types.add<SkillManager>("SkillManager");
  types.add<UpgradeButtonLook>("UpgradeButtonLook");
  types.add<LoadResolution>("LoadResolution");
  types.add<CameraFollow>("CameraFollow");
  types.add<HudClearance>("HudClearance");
  types.add<ScreenshotManager>("ScreenshotManager");
  types.add<SoundToggle>("SoundToggle");
  types.add<NextLevelLabel>("NextLevelLabel");
  types.add<ShowWhileTouched>("ShowWhileTouched");
  types.add<PauseMenu>("PauseMenu");
  types.add<TapToContinue>("TapToContinue");
  types.add<BoostTrail>("BoostTrail");
  types.add<SteerHint>("SteerHint");
  // Level generation and track pieces.
  types.add<PlaqueGenerator>("PlaqueGenerator");
  types.add<BreakableWallPlacer>("BreakableWallPlacer");
  types.add<RandomNumberSeed>("RandomNumberSeed");
  types.add<Plaque>("Plaque");
  types.add<Diams>("Diams");
  types.add<Increaser>("Increaser");
  types.add<TrackSweeper>("TrackSweeper");
  types.add<BonusXP>("BonusXP");
  // A point label's animation ends by calling removePoint on this type, which deactivates the
  // label; PointLabelPool looks for such inactive labels to show again.
  types.add<pfPOINT>("pfPOINT");
  types.add<ChangeColor>("ChangeColor");
  types.add<initColorEffect>("initColorEffect");
  types.add<Wall>("Wall");
  types.add<WallDebris>("WallDebris");
  types.add<HelperGeneration>("HelperGeneration");
  types.add<GateSymbol>("GateSymbol");
}
