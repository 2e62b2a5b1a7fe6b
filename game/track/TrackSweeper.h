#pragma once
// TrackSweeper: removes the track's pieces once the painter is far enough past them.
//
// Tiles and gates go once the painter's z is more than 17.5 units past their own (Plaque.h,
// Increaser.h). Asking every piece in every frame cost some 1,500 distance checks a frame, and
// nearly every answer was "not yet". So each piece joins the sweeper of the container it was laid
// in, once, before its first frame, with the z the painter must pass; the sweeper keeps them in
// order of that z and, each frame, looks only at the pieces the painter has just passed. What goes
// and in which frame is what each piece would have decided on its own: with the painter's z of
// the frame's update pass, in the pieces' creation order, never without a painter, and, for the
// pieces that say so, never in edit mode.
//
// Pieces do not move once laid (the generator places them, nothing moves them), so the z given
// on joining holds for good. The generator puts one sweeper on the tiles' container before it
// lays any tile; it runs in its creation order, after the runner has moved in the frame.

#include <cstdint>
#include <queue>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
template <class T>
class SchemaBuilder;
}  // namespace qf

class TrackSweeper final : public qf::Behaviour {
 public:
  /// `piece`'s object is destroyed in the first frame whose painter z is greater than `goesAtZ`
  /// (world units) while `piece` is live; `keptInEditMode`: never while edit mode is on.
  void add(qf::Behaviour& piece, float goesAtZ, bool keptInEditMode);

  /// The sweeper of the container `piece` lies in (the nearest one above it), or nullptr.
  [[nodiscard]] static TrackSweeper* above(const qf::Behaviour& piece);

  /// No fields: made by the generator, never by a file.
  static void describe(qf::SchemaBuilder<TrackSweeper>& s);

 private:
  struct Piece {
    float goesAtZ = 0.0f;
    std::uint64_t serial = 0;  // the piece's creation order: who goes first within a frame
    qf::Ref<qf::Behaviour> behaviour;
    bool keptInEditMode = false;
  };
  struct LaterFirst {
    bool operator()(const Piece& a, const Piece& b) const {
      return a.goesAtZ > b.goesAtZ || (a.goesAtZ == b.goesAtZ && a.serial > b.serial);
    }
  };

  void update() override;

  std::priority_queue<Piece, std::vector<Piece>, LaterFirst> line_;  // not passed yet, nearest first
  std::vector<Piece> passed_;  // passed, but kept for now (edit mode, or not live at the time)
  std::vector<Piece> due_;     // this frame's, reused
};
