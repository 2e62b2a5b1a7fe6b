#pragma once
// Plaque: one square tile of the track.
//
// The generator lays the track out of copies of the tile template and gives each its two grid
// indices and one of three looks: normal, bonus (the dark see-through ground near the end) or
// malus (pink). The painter paints a tile by running onto it: the tile takes the painter's colour
// at that moment, plays its painting animation, scores one point and shows a "+1". A malus tile
// cannot be painted; it drains 1.1 ink on every physics step the painter stays on it. Tiles the
// painter has left more than 17.5 units behind are destroyed (with their diamond and gate
// children), except in edit mode: each tile hands that rule to the sweeper of its container
// before its first frame (TrackSweeper.h), which keeps the 1,500 tiles out of the frame's update
// pass. A tile laid outside such a container stays in the scene.
//
// A tile's rarely shown children (its diamond, its size gate, the stripes of a malus tile and the
// splash of its painting) are copied from their templates under the tile only when the tile
// needs them: a level lays 1,512 tiles, of which a few dozen carry a diamond or a gate, a few
// dozen are malus tiles and a few hundred are ever painted, and every child made and torn down
// for nothing costs the level build and each group's removal. A tile template that holds such a
// child itself (its field set to that child) uses it as it is.
//
// The tile template's animation player is disabled until the tile is painted; painting sets
// its flag "isCenter" and enables it, which plays its one state (a splash that then removes
// itself through removeAnimation). One state and no transitions keep the 1,500 tile copies light.

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Schema.h"

namespace qf {
class Animator;
class GameObject;
class SpriteRenderer;
}  // namespace qf

/// What a tile carries; declared for the designer, no behaviour reads it.
enum class TypePlaqueBonus : std::int32_t { DIAMS = 0, INCREASE = 1, NONE = 2 };

QF_ENUM_NAMES(TypePlaqueBonus, "DIAMS", "INCREASE", "NONE");

class Plaque : public qf::Behaviour {
 public:
  /// How far (world units along z) the painter must be past a tile before it goes.
  static constexpr float kRemoveDistance = 17.5f;
  /// Ink taken per physics step while the painter stands on a malus tile.
  static constexpr float kMalusDrainPerStep = 1.1f;
  /// Horizontal offset of the tile's "+1" label.
  static constexpr float kPointLabelOffsetX = -15.0f;

  /// Neighbour ids and links: declared for the designer's tools, no behaviour uses them.
  int idTop = 0;
  int idRight = 0;
  int idLeft = 0;
  int idBottom = 0;
  qf::Ref<Plaque> topPlaque;
  qf::Ref<Plaque> rightPlaque;
  qf::Ref<Plaque> leftPlaque;
  qf::Ref<Plaque> bottomPlaque;
  /// The diamond child (tag "Diams"): none until makeDiams() makes it, inactive until the
  /// generator or the tool activates it.
  qf::Ref<qf::GameObject> diams;
  /// The size gate child (tag "Increaser"): none until makeIncreaser(), inactive until activated.
  qf::Ref<qf::GameObject> Increaser;
  /// Column-major grid index (unique within one group of rows).
  int id = 0;
  /// Row-major grid index (unique over the track; the placement lists' index).
  int idH = 0;
  /// Animation player that gets the flag "isCenter" when the tile is painted.
  qf::Ref<qf::Animator> animator;
  /// Sprite object of the painting animation: made when the tile is painted, removed by
  /// removeAnimation.
  qf::Ref<qf::GameObject> spriteAnimation;
  /// Declared; nothing reads it.
  bool ispecial = false;
  /// The tile is a malus (pink) tile.
  bool isMalus = false;
  /// Top sprite: grey while unpainted, the paint colour once painted, hidden on bonus tiles.
  qf::Ref<qf::SpriteRenderer> renderer;
  /// Base sprite under the top sprite; may be absent.
  qf::Ref<qf::SpriteRenderer> baseRenderer;
  /// A pattern drawn over a malus tile only, so that the malus never differs from a painted tile
  /// by its colour alone (pink paints are close to the malus pink): made by InitMalusColor; may
  /// be absent.
  qf::Ref<qf::SpriteRenderer> malusMark;
  /// Declared; nothing reads it.
  TypePlaqueBonus typePlaqueBonus = TypePlaqueBonus::DIAMS;
  /// Templates of the diamond, the size gate, the malus mark (a sprite) and the splash, copied
  /// under the tile on demand. Each copy keeps its template's name, tag, local pose and
  /// (inactive) switch.
  qf::Ref<qf::GameObject> diamsPf;
  qf::Ref<qf::GameObject> IncreaserPf;
  qf::Ref<qf::GameObject> malusMarkPf;
  qf::Ref<qf::GameObject> splashPf;

  /// The diamond child, made from diamsPf the first time it is asked for (inactive, as the
  /// template is). Null when the tile has none and diamsPf is not set.
  qf::GameObject* makeDiams();
  /// The size gate child, made from IncreaserPf the first time it is asked for (inactive, a grow
  /// gate as the template has it). Null when the tile has none and IncreaserPf is not set.
  qf::GameObject* makeIncreaser();

  /// Normal look (false) or bonus look (true: top sprite hidden, black base at alpha 0.65).
  void InitColor(bool isForBonus);
  /// Malus look and flag; the top sprite and the malus mark (made now if the tile has none) are
  /// drawn.
  void InitMalusColor();
  /// Takes the malus look, its mark and the flag away (layout tool).
  void resetMalus();
  /// Destroys the painting animation's player and sprite object.
  void removeAnimation();

  /// Painting by the painter (once; never on a malus tile). Makes the splash before the
  /// animation player starts, so that its clip finds the splash by name.
  void onTriggerEnter(qf::Collider& other) override;
  /// Malus drain, every physics step the painter stays on a malus tile (unless invulnerable).
  void onTriggerStay(qf::Collider& other) override;
  /// Joins the sweeper of its container: removal once the painter is more than 17.5 units past
  /// the tile (never in edit mode).
  void start() override;

  /// True once painted.
  [[nodiscard]] bool isPainted() const { return isValid; }
  /// True when set up with the bonus look.
  [[nodiscard]] bool hasBonusLook() const { return isBonus; }

  /// Fields for scene files, copies and dumps.
  static void describe(qf::SchemaBuilder<Plaque>& s);

 private:
  qf::GameObject* makeChild(qf::Ref<qf::GameObject>& child, const qf::Ref<qf::GameObject>& pf);

  bool isValid = false;
  bool neverEdit = false;
  qf::Color plaqueColor = qf::Color::fromBytes(255, 255, 255, 255);
  qf::Color borderColor = qf::Color::fromBytes(205, 205, 205, 255);
  qf::Color malusColor = qf::Color::fromBytes(255, 0, 118, 255);
  bool isBonus = false;
};
