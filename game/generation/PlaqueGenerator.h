#pragma once
// PlaqueGenerator: builds the whole track of a level from its level number.
//
// When the object is created it stamps the placement lists (which tiles carry a diamond, a grow
// or shrink gate, or become malus tiles) and fills the sky colour list. Before its first frame it
// builds the level, in an order that is part of the level's identity because every step reseeds
// or draws from the one shared generator: sky colour, painter start colour, the colour wall (whose
// creation reseeds again), the second colour, eight groups of 21 rows of tiles, the finish line
// and the bonus set-piece. Every frame afterwards it adds a group of bonus ground ahead of the
// painter once the painter has run far enough.
//
// All seeds are level-number products and sums taken in wrapping 32-bit arithmetic, so every
// level number, negative and extreme ones included, builds a level.
//
// The placement lists are stamped from GameManager::currentLevelIndex when the generator is
// created, so the scene must create its GameManager (which reads the saved level) first.
//
// Content errors (a missing template or parent) are reported once each and the build goes on
// without that piece; nothing here crashes on bad scene data.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "game/common/ColorWallType.h"
#include "game/generation/FormType.h"
#include "engine/render/Material.h"

namespace qf {
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class PlaqueGenerator : public qf::Behaviour {
 public:
  /// Values of FormType::type; every form of the game is Type1.
  enum TypeForm : int { Type1 = 0, Type2 = 1, Type3 = 2 };

  /// Length of each placement list; an idH at or past it carries no mark.
  static constexpr int kListSize = 1200;
  /// First flat index a form may be stamped at: the first 13 rows stay clear.
  static constexpr int kStampBase = 117;
  /// A cell whose base index (before its column shift) is past this is not stamped.
  static constexpr int kStampLimit = 1099;
  /// First idH of row 60, where the first colour wall changes the painter's colour.
  static constexpr int kSecondColorFirstIdH = 540;

  PlaqueGenerator();

  // ---- tuning and state (public: other behaviours and tools read them) ----

  /// Columns across the track.
  int nbX = 9;
  /// End row (exclusive) of the tiles built so far.
  int nbY = 21;
  /// First row of the group being built.
  int firstY = 0;
  /// Tile width and depth (local scale x and z); also sets the tile pitch.
  float sizeScale = kDefaultSizeScale;
  static constexpr float kDefaultSizeScale = 2.4f;
  /// The gap between neighbouring tiles (5 % of a tile) plus a tile's size beyond 1: the pitch
  /// from one tile's centre to the next, across and along, is 1 + this.
  static constexpr float tileGapFor(float size) { return (size - 1.0f) + size * 0.05f; }
  /// From one tile's centre to the next, across and along the track (2.52 at the default size).
  static constexpr float tilePitchFor(float size) { return 1.0f + tileGapFor(size); }
  /// Tile thickness (local scale y).
  float sizeScaleY = 0.2f;
  /// z from which the finish line is placed, world units.
  float decalZ = 0.0f;
  /// World position of the finish line.
  glm::vec3 groundArrivePosition{0.0f};
  /// Placement lists indexed by a tile's idH: diamond (1).
  std::vector<int> listDiams;
  /// Placement lists indexed by a tile's idH: grow gate (1) or shrink gate (2).
  std::vector<int> listIncreaser;
  /// Placement lists indexed by a tile's idH: malus tile (1).
  std::vector<int> listPink;
  /// Placement cursor, a flat offset in cells (a multiple of nbX).
  int spaceY = 0;
  /// Counter mixed into the placement seeds (+10 per gate form).
  int randNumberUse = 1;
  /// Form count of the previous gate group.
  int precendant = 0;
  /// The gate forms, in draw order (filled by initListDiams).
  std::vector<FormType> listFormType;
  /// The pink forms, in draw order (filled by initListDiams).
  std::vector<FormType> listPinkFormType;

  // The forms themselves, one field each.
  FormType formType_0;
  FormType formType_1;
  FormType formType_2;
  FormType pinkForm_0_L;
  FormType pinkForm_0_R;
  FormType pinkForm_1_C;
  FormType pinkForm_1_L;
  FormType pinkForm_1_R;
  FormType pinkForm_2_L;
  FormType pinkForm_2_R;
  FormType pinkForm_3_L;
  FormType pinkForm_3_R;
  FormType pinkForm_4_L;
  FormType pinkForm_4_R;
  FormType pinkForm_5_L;
  FormType pinkForm_5_R;
  FormType pinkForm_6_L;
  FormType pinkForm_6_R;
  FormType pinkForm_2_C;
  FormType pinkForm_3_C;

  // The sky colours.
  qf::Color skyColor0 = qf::Color::fromBytes(73, 216, 255);
  qf::Color skyColor1 = qf::Color::fromBytes(145, 209, 238);
  qf::Color skyColor2 = qf::Color::fromBytes(238, 201, 145);
  qf::Color skyColor3 = qf::Color::fromBytes(145, 175, 238);
  qf::Color skyColor4 = qf::Color::fromBytes(135, 226, 133);
  qf::Color skyColor5 = qf::Color::fromBytes(147, 133, 226);
  qf::Color skyColor6 = qf::Color::fromBytes(191, 133, 226);
  qf::Color skyColor7 = qf::Color::fromBytes(226, 133, 217);
  qf::Color skyColor8 = qf::Color::fromBytes(226, 133, 143);
  qf::Color skyColor9 = qf::Color::fromBytes(226, 175, 133);
  qf::Color skyColor10 = qf::Color::fromBytes(226, 207, 133);
  qf::Color skyColor11 = qf::Color::fromBytes(208, 226, 133);
  qf::Color skyColor12 = qf::Color::fromBytes(133, 226, 140);
  qf::Color skyColor13 = qf::Color::fromBytes(133, 226, 193);
  qf::Color skyColor14 = qf::Color::fromBytes(133, 213, 126);
  qf::Color skyColor15 = qf::Color::fromBytes(133, 177, 226);
  qf::Color skyColor16 = qf::Color::fromBytes(133, 154, 226);
  qf::Color skyColor17 = qf::Color::fromBytes(105, 170, 250);
  qf::Color skyColor18 = qf::Color::fromBytes(105, 105, 250);
  qf::Color skyColor19 = qf::Color::fromBytes(250, 140, 105);
  /// skyColor0 ... skyColor19 in order (filled by InitGroupColor).
  std::vector<qf::Color> listColorsSky;

  /// The painter's start colour, as read back from its material.
  qf::Color firstColor{0.0f, 0.0f, 0.0f, 0.0f};
  /// The painter colour of the first colour wall.
  qf::Color secondColor{0.0f, 0.0f, 0.0f, 0.0f};
  /// Parent of all tiles (created by the level build).
  qf::Ref<qf::GameObject> plaqueContainer;
  /// Distance counter of the per-frame step (one count per 30 units of painter z).
  int nbNormalGenerate = 1;
  /// Index of the colour-wall template used last; 999 means none yet.
  int lastChangeColor = 999;

  // ---- the designer's settings ----

  /// Template of one tile (Plaque with its inactive `diams` and `Increaser` children).
  qf::Ref<qf::GameObject> plaquePf;
  /// Template of one ground piece.
  qf::Ref<qf::GameObject> groundPf;
  /// Template of the bonus set-piece.
  qf::Ref<qf::GameObject> bonusPf;
  /// Template of the finish line (tagged "Arrive").
  qf::Ref<qf::GameObject> arrivePf;
  /// Scene object under which every generated piece is placed.
  qf::Ref<qf::GameObject> ParentLevel;
  /// Colour-wall templates, each carrying ChangeColor (at least one must be set).
  std::vector<qf::Ref<qf::GameObject>> listChangeColorsPf;
  /// The sky's material; its colour becomes the level's sky colour.
  qf::MaterialPtr skyMat;

  // ---- frame hooks ----

  /// Creation: stamps the placement lists, fills the sky list, clears decalZ.
  void awake() override;
  /// Builds the level (before the first frame step).
  void start() override;
  /// Adds bonus ground ahead of the painter.
  void update() override;

  // ---- operations ----

  /// Appends skyColor0 ... skyColor19 to listColorsSky.
  void InitGroupColor();
  /// Clears the placement lists, fills the form lists and stamps the whole level.
  void initListDiams();
  /// Stamps one gate group of three forms (the first form as diamonds in a double group after a
  /// full group) and advances the cursor.
  void generateListIncreaser(bool isDouble);
  /// Stamps one pink form; returns the cursor advance (cells) for the caller to add.
  int generateListPink();
  /// Picks and applies the painter's start colour (reseeds with level × 249). Does nothing
  /// without a GameManager; without a painter only firstColor is set.
  void randomdStartColor();
  /// The level build, in its exact order (see the file comment).
  void buildLevel();
  /// Lays one group of 21 rows of tiles and its ground piece.
  void generateGroupPlaque(bool isFirst, bool isForBonus);
  /// Places one colour wall at z = posZ and returns the colour it took. With no usable template
  /// the colour the wall would have taken is returned and no wall is placed (reported once).
  ColorWallType generateWallChangeColor(bool isFirstWall, float posZ);
  /// Places the finish line at decalZ - 3.4 and stores its position.
  void generateArrive();
  /// Places the bonus set-piece 702 units past the finish line, turned half a turn.
  void generateBonus();

  // ---- what the level build chose (for the designer's map tool and tests) ----

  /// Index into listColorsSky drawn for the sky (-1 before the build).
  [[nodiscard]] int skyIndex() const { return skyIndex_; }
  /// The colour type of the painter's start colour.
  [[nodiscard]] ColorWallType startColorType() const { return startColorType_; }
  /// The colour type the first colour wall took.
  [[nodiscard]] ColorWallType wallColorType() const { return wallColorType_; }
  /// The colour wall placed by the build, or null.
  [[nodiscard]] const qf::Ref<qf::GameObject>& changeColorWall() const { return wall_; }
  /// True once the level build has run.
  [[nodiscard]] bool built() const { return built_; }
  /// True when the level build gives the tile `idH` a diamond or a size gate (what its
  /// placement marks say; an index past the lists carries none).
  [[nodiscard]] bool carriesDiamondOrGate(int idH) const;
  /// World z of the centres of row `row`'s tiles.
  [[nodiscard]] float rowZ(int row) const;

  /// Fields for scene files, copies and dumps.
  static void describe(qf::SchemaBuilder<PlaqueGenerator>& s);

 private:
  void stampForm(const FormType& form, int shift, std::vector<int>& list, int value) const;
  /// The mark of `list` at `idH`, 0 past its end.
  static int markAt(const std::vector<int>& list, int idH);
  void reportOnce(const std::string& what);

  int skyIndex_ = -1;
  ColorWallType startColorType_ = ColorWallType::GREEN;
  ColorWallType wallColorType_ = ColorWallType::GREEN;
  qf::Ref<qf::GameObject> wall_;
  bool built_ = false;
  std::vector<std::string> reported_;
};
