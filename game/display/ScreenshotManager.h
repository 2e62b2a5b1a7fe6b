#pragma once
// ScreenshotManager: the P key saves a screenshot named after the local date and time under
// "Recordings/" (a development aid; resolved against the data folder, created when missing).

#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"

namespace qf {
template <class T>
class SchemaBuilder;
}  // namespace qf

class ScreenshotManager : public qf::Behaviour {
 public:
  void update() override;
  /// Asks for a screenshot of the next frame.
  void TakeScreen();

  /// "Recordings/quillfen-" + the date-time text with "/" and ":" made "-" and spaces removed
  /// + ".png" ("12/31/2020 23:59:59" gives "Recordings/quillfen-12-31-202023-59-59.png").
  [[nodiscard]] static std::string fileNameFor(std::string_view dateTimeText);

  static void describe(qf::SchemaBuilder<ScreenshotManager>& s);
};
