#include "game/display/NextLevelLabel.h"

#include <cstdint>
#include <string>

#include "engine/core/Schema.h"
#include "engine/ui/Text.h"
#include "game/control/GameManager.h"

void NextLevelLabel::update() {
  if (qf::Text* t = label.get())
    // Level numbers are 32-bit and may be anything a store held; 64 bits keep "+1" exact.
    t->setText(std::to_string(static_cast<std::int64_t>(GameManager::currentLevelIndex) + 1));
}

void NextLevelLabel::describe(qf::SchemaBuilder<NextLevelLabel>& s) { s.field("label", &NextLevelLabel::label); }
