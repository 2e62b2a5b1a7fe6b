#pragma once
// HelperGeneration: the level designer's layout tool, running inside the game.
//
// Every frame it finds the tile under the mouse (a ray from the main camera through the pointer)
// and applies the keys pressed in that frame, in this order: "a" makes the tile a malus tile,
// "z" shows its gate, "e" shows its diamond, "d" clears all three, and "k" (no tile needed)
// writes the ids of every active diamond, gate and malus tile to the console log and saves the
// three lists in the settings store ("listDiams", "listIncreaser", "listMalus").
//
// A list is a comma before each id, so it starts with a comma and an empty list is "". Diamonds
// and gates are listed by their tile's column-major `id` (unique only within a group of rows);
// the saved malus list uses `idH`, the row-major index the generator's placement lists use. The
// order is that of the scene's search by tag. Bonus-ground tiles are tagged differently and are
// never searched. Nothing reads the saved lists back: they are for the designer to copy out.
//
// The tool does not look at edit mode; a designer's scene turns that on so that tiles stay in
// place behind the runner (see assets/scenes/Editor.json).

#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class Plaque;

class HelperGeneration : public qf::Behaviour {
 public:
  /// The log lines "k" writes before each list's own line.
  static constexpr std::string_view kDiamsHeading = "listDiams, tile id (column-major) of every diamond:";
  static constexpr std::string_view kIncreaserHeading = "listIncreaser, tile id (column-major) of every gate:";
  static constexpr std::string_view kMalusHeading = "listMalus, idH (row-major, as --map reports) of every pink tile:";

  /// The editing step (see the file comment).
  void update() override;

  /// The diamonds list, written to the console log.
  std::string getDiams();
  /// The gates list, written to the console log.
  std::string getIncreaser();
  /// The saved malus list (by idH), written to the console log.
  std::string getMalus();
  /// Writes the diamonds list to the console log.
  void getDiamsStr();
  /// Writes the gates list to the console log.
  void getIncreaserStr();
  /// Writes the malus list by column-major id to the console log.
  void getMalusStr();

  /// `id` of the tile last found under the pointer (99999 before any).
  [[nodiscard]] int lastTileId() const { return currentId; }

  static void describe(qf::SchemaBuilder<HelperGeneration>& s);

 private:
  int currentId = 99999;
  bool isRunning = true;

  /// The tile under the pointer this frame, or null.
  Plaque* tileUnderPointer();
  /// Ids of the parent tiles of the active objects tagged `tag`.
  std::string parentTileIds(std::string_view tag) const;
  /// Ids of the active malus tiles, by idH or by id.
  std::string malusIds(bool rowMajor) const;
  void saveLists();
};
