#include "game/display/LoadResolution.h"

#include "engine/core/Engine.h"
#include "engine/core/Schema.h"
#include "engine/services/Display.h"
#include "engine/services/SettingsStore.h"
#include "game/common/SettingsKeys.h"

void LoadResolution::awake() {
  qf::SettingsStore* store = engine().module<qf::SettingsStore>();
  qf::Display* display = engine().module<qf::Display>();
  if (!store || !display) return;
  if (store->getInt(SettingsKeys::height, 1) == 1) {
    const qf::Resolution screen = display->screenResolution();
    // Float products cut toward zero, as the stored values are whole pixels.
    store->setInt(SettingsKeys::height, static_cast<int>(static_cast<float>(screen.height) * 0.8f));
    store->setInt(SettingsKeys::width, static_cast<int>(static_cast<float>(screen.width) * 0.8f));
  }
  display->setResolution(store->getInt(SettingsKeys::width, 1), store->getInt(SettingsKeys::height, 1), true);
}

void LoadResolution::describe(qf::SchemaBuilder<LoadResolution>& /*s*/) {}
