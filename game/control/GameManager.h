#pragma once
// GameManager: the shared state of one level and the game's control flow.
//
// The game scene holds one. On creation it becomes the shared `instance` (unless a live one
// exists), reads the persisted values and reports the level start; every frame it measures the
// painter's progress to the finish line, reveals the bonus ground at 70 %, switches to throw mode
// at 98 %, reports a lost level once and reloads "GameScene" on a tap after a loss or a win.
// It also owns the painter's size and its effects, the colour palette, the score, the diamond
// counter, the point labels and the end-of-level popup; the ink operations forward to the gauge.
//
// Every other behaviour reaches the game state through `instance` and the class-level flags,
// which outlive a scene reload until the next GameManager is created and resets them.
//
// Public fields are the designer's wiring (objects, templates, labels), tuning values and run
// state that other behaviours read and write directly; that is why they are plain members.

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/common/ColorWallType.h"
#include "game/common/PointLabelPool.h"
#include "game/ink/InkListener.h"
#include "engine/render/Material.h"

namespace qf {
class GameObject;
class Text;
class Slider;
template <class T>
class SchemaBuilder;
}  // namespace qf

class IncreaseEncre;
class CameraFollow;

class GameManager : public qf::Behaviour, public InkListener {
 public:
  // ---- class-level state (survives a scene reload until the next GameManager resets it) ----

  /// The shared instance; null when none was created or its scene has been unloaded.
  static inline qf::Ref<GameManager> instance;
  /// The level is lost (set by the ink gauge when the ink falls below 0).
  static inline bool gameOver = false;
  /// The level is won and the popup has finished counting; a tap loads the next level.
  static inline bool levelCompleted = false;
  /// The level number (1 for the first level), read from "CurrentLevelIndex" on creation.
  static inline int currentLevelIndex = 1;
  /// Reset on creation; nothing else uses it.
  static inline bool isGameEnd = false;

  // ---- fields, in the designer's order ----

  /// Not used by any behaviour.
  qf::Ref<qf::GameObject> pfPoint;
  /// The painter's body: its local scale y follows the size level.
  qf::Ref<qf::GameObject> painter;
  /// The painter's coloured roller: its material colour is the current paint colour, its local
  /// scale y follows the size level and its world z measures the progress.
  qf::Ref<qf::GameObject> painterColor;
  /// The ink gauge the ink operations forward to.
  qf::Ref<IncreaseEncre> increase;
  /// Shows the level number, refreshed every frame.
  qf::Ref<qf::Text> currentLevelText2;
  /// Template of the colour burst (copied by colour walls and diamonds).
  qf::Ref<qf::GameObject> changeColorEffect;
  /// Not used by any behaviour.
  qf::Ref<qf::GameObject> diamsColorEffect;
  /// The painter assembly (rigid body and throw); its z drives track generation.
  qf::Ref<qf::GameObject> painterContainer;
  /// End piece shown during the grow and shrink effects (left side).
  qf::Ref<qf::GameObject> painterIncreaseLeft;
  /// End piece shown during the grow and shrink effects (right side).
  qf::Ref<qf::GameObject> painterIncreaseRight;
  /// The multiplier on the end-of-level panel.
  qf::Ref<qf::Text> multiText;
  /// The end-of-level panel; carries the RewardEffect whose labels the popup fills.
  qf::Ref<qf::GameObject> panelScore2;

  // Colour palette: per colour a wall material, a wall colour and a painter colour (0-255
  // defaults stored as n/255). ORANGE deliberately repeats the VIOLET values: that is how the
  // game's palette shipped, and levels' looks depend on it.
  /// Wall material of GREEN walls.
  qf::MaterialPtr greenWallMat;
  /// Wall colour of GREEN.
  qf::Color greenWallColor = qf::Color::fromBytes(90, 255, 0);
  /// Painter colour of GREEN.
  qf::Color greenPainter = qf::Color::fromBytes(147, 208, 34);
  /// Wall material of YELLOW walls.
  qf::MaterialPtr yellowWallMat;
  /// Wall colour of YELLOW.
  qf::Color yellowWallColor = qf::Color::fromBytes(255, 196, 0);
  /// Painter colour of YELLOW.
  qf::Color yellowPainter = qf::Color::fromBytes(255, 196, 0);
  /// Wall material of BLUE walls.
  qf::MaterialPtr blueWallMat;
  /// Wall colour of BLUE.
  qf::Color blueWallColor = qf::Color::fromBytes(0, 214, 255);
  /// Painter colour of BLUE.
  qf::Color bluePainter = qf::Color::fromBytes(0, 129, 255);
  /// Wall material of RED walls.
  qf::MaterialPtr redWallMat;
  /// Wall colour of RED.
  qf::Color redWallColor = qf::Color::fromBytes(255, 31, 90);
  /// Painter colour of RED.
  qf::Color redPainter = qf::Color::fromBytes(216, 46, 50);
  /// Wall material of PINK walls.
  qf::MaterialPtr pinkWallMat;
  /// Wall colour of PINK.
  qf::Color pinkWallColor = qf::Color::fromBytes(255, 74, 222);
  /// Painter colour of PINK.
  qf::Color pinkPainter = qf::Color::fromBytes(255, 57, 239);
  /// Wall material of VIOLET walls.
  qf::MaterialPtr violetWallMat;
  /// Wall colour of VIOLET.
  qf::Color violetWallColor = qf::Color::fromBytes(156, 59, 255);
  /// Painter colour of VIOLET.
  qf::Color violetPainter = qf::Color::fromBytes(151, 0, 255);
  /// Wall material of ORANGE walls.
  qf::MaterialPtr orangeWallMat;
  /// Wall colour of ORANGE (the violet value by default).
  qf::Color orangeWallColor = qf::Color::fromBytes(156, 59, 255);
  /// Painter colour of ORANGE (the violet value by default).
  qf::Color orangePainter = qf::Color::fromBytes(151, 0, 255);

  /// Speed bonus at the start of a speed boost, units/s.
  float bonusSpeedMax = 5.0f;
  /// Extra forward speed the runner adds to its own, units/s; driven by the speed boost.
  float bonusSpeed = 0.0f;
  /// The running speed boost; colour walls stop it before starting a new one.
  qf::RoutineHandle currentSpeedCoroutine;
  /// The painter's size level (no bounds).
  int lvlPainter = 1;
  /// Declared maximum size level; nothing reads it.
  int lvlPainterMax = 18;
  /// Painter scale y at size level 1.
  float defaultPainterSize = 0.43f;
  /// Coloured roller scale y at size level 1.
  float defaultPainterColorSize = 0.4f;
  /// Not used by any behaviour.
  bool isOk = false;
  /// Shows `score`, refreshed every frame.
  qf::Ref<qf::Text> scoreText;
  /// A second label with the score, refreshed every frame.
  qf::Ref<qf::Text> scoreTextTmp;
  /// The points of this level.
  int score = 0;
  /// Shows the diamond count.
  qf::Ref<qf::Text> diamsText;
  /// Not used by any behaviour.
  int lastScore = 0;
  /// The smallest remaining distance to the finish line seen so far, world units.
  float distance = 1000.0f;
  /// The remaining distance when the finish line was first found, world units.
  float maxDistance = 1000.0f;
  /// The progress bar, value 0 to 1.
  qf::Ref<qf::Slider> slider;
  /// The player's power level (from "PowerStatBonus").
  float powerStatBonus = 800.0f;
  /// Progress of the next power upgrade, 0 to 1 (from "PercentLevelup").
  float percentLevelup = 0.0f;
  /// The screen panel under which point labels are created.
  qf::Ref<qf::GameObject> canvasPanel;
  /// Template of the "+1" point label; its root carries a text label.
  qf::Ref<qf::GameObject> pointPf;
  /// Throw mode, set at 98 % progress and never cleared within the level.
  bool isModeLancer = false;
  /// The follow camera (retargeted at the throw).
  qf::Ref<CameraFollow> cameraFollow;
  /// The steering hint (a hand showing hold-and-drag): shown on the first level only, from the
  /// second start-up step; it hides itself once the player steers (SteerHint).
  qf::Ref<qf::GameObject> hand;
  /// Inert copy of the painter assembly shown while the power gauge runs.
  qf::Ref<qf::GameObject> ContainerFactice;
  /// The coloured roller of that copy.
  qf::Ref<qf::GameObject> painterColorFactice;
  /// The bonus ground, found by its tag and hidden until 70 % progress.
  qf::Ref<qf::GameObject> groundBonus;
  /// The power gauge has been stopped and the painter thrown.
  bool isBlockPOwer = false;
  /// The throw force.
  float powerBonus = 0.0f;
  /// The power gauge's fill fraction.
  float percentpowerBonus = 0.0f;
  /// The throw has ended; the popup may start once the painter rests.
  bool isWaitForScore = false;
  /// Score multiplier of the last multiplier gate passed.
  float multi = 1.0f;
  /// The multiplier as text.
  std::string multiStr = "1";
  /// Not used by any behaviour.
  qf::Ref<qf::Text> currentLevelText;
  /// The end-of-level saving of this level is done.
  bool isEndGameValide = false;
  /// The diamond count (from "NbDiams"; stored again only by the popup and the upgrade).
  int diams = 0;
  /// While true, malus tiles do not drain ink.
  bool isInvulnarable = false;
  /// Template of the burst shown when a shrink gate hits the player.
  qf::Ref<qf::GameObject> explosionEffect;
  /// The run has started (first touch on the joystick).
  bool isGameStarted = false;

  // ---- frame hooks ----

  /// Level start: shared instance, gravity, persisted values, flags, analytics start event.
  void awake() override;
  /// Social client initialisation and the diamond label.
  void start() override;
  /// Restart on tap, failure report, progress to the finish line, labels.
  void update() override;

  // ---- game control ----

  /// The edit-mode switch (always false in play).
  [[nodiscard]] bool getIsEditMod() const { return isEditMod; }
  /// The player's power level.
  [[nodiscard]] float getpowerStatBonus() const { return powerStatBonus; }

  // ---- painter size, palette and timed effects ----

  /// Changes the size level by one when isCount and rescales the painter; a growth (isMore)
  /// always adds a point to the shared instance's score and shows a green "+1".
  void increaserOrDecreasePainter(bool isMore, bool isCount);
  /// Applies `lvlPainter` to the painter's and roller's scale y and starts the grow (isMore)
  /// or shrink effect on this object.
  void painterScale(bool isMore);
  /// The grow effect: end pieces shrink from half size while sliding outward (0.17 s).
  qf::Routine goIncreasePainter();
  /// The shrink effect: the body is hidden while the end pieces shrink inward (0.2 s).
  qf::Routine goDecreasePainter();
  /// The speed boost on the shared instance: `bonusSpeedMax` for 4 s, then a per-frame decay.
  qf::Routine goBonusSpeed();
  /// Starts `goInvulnerable` on this object unless already invulnerable.
  void goStartInvulnerable();
  /// Invulnerable for 0.2 s.
  qf::Routine goInvulnerable();

  /// The wall material of a colour.
  [[nodiscard]] const qf::MaterialPtr& wallMaterialOf(ColorWallType type) const;
  /// The wall colour of a colour.
  [[nodiscard]] qf::Color wallColorOf(ColorWallType type) const;
  /// The painter colour of a colour.
  [[nodiscard]] qf::Color painterColorOf(ColorWallType type) const;

  // ---- score, diamonds and popup ----

  /// Shows a "+1" label from `pointPf` under `canvasPanel` (a reused one when one has finished),
  /// tinted `color` and moved by `offsetX` along x. Does nothing when the template or the panel
  /// is missing.
  void showPointLabel(const qf::Color& color, float offsetX);
  /// One more diamond on the shared instance, shown on `diamsText` with a pink "+1".
  void addDiams();
  /// The end-of-level popup: multiplies the score, stores the next level, the best score and the
  /// diamonds, counts up the labels and sets `levelCompleted`.
  qf::Routine goScorePopup();

  // ---- what the ink gauge reports (InkListener) ----

  [[nodiscard]] int inkSizeLevel() const override { return lvlPainter; }
  void setInkSizeLevel(int level) override { lvlPainter = level; }
  void inkSizeChanged(bool isMore, bool isCount) override { increaserOrDecreasePainter(isMore, isCount); }
  /// Ends the level: the class-level flag `gameOver`.
  void inkRanOut() override { gameOver = true; }

  // ---- ink (forwarded to `increase`) ----

  /// +5 ink over 0.1 s and one counted growth at once.
  void changeEncre();
  /// Takes `amount` ink at once.
  void decEncre(float amount);
  /// Adds `amount` ink at once.
  void incEncre(float amount);

  /// Fields and operations for scene files, copies and animation events.
  static void describe(qf::SchemaBuilder<GameManager>& s);

 private:
  float stepInscreseDecrese = 0.005f;  // scale y change per size level
  float percent = 0.0f;                // progress shown on the slider
  qf::Ref<qf::GameObject> arrive;      // the finish line, once found
  bool isArriveFounded = false;
  float elapsedTime = 0.0f;    // kept from the designer's class; unused
  float actualizeTime = 0.15f;  // kept from the designer's class; unused
  bool isEditMod = false;       // off in play; a designer's scene turns it on (a scene field)
  bool isValideGameOver = false;  // the lost level has been reported
  PointLabelPool pointLabels_;    // the level's "+1" labels, reused once their animation ends

  void measureProgress();
  // A 1 s value tween with the default easing on this object (the popup's counters).
  void countUp(float from, float to, std::function<void(float)> onValue);
};
