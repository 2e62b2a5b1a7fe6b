#include "game/display/LoadResolution.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Schema.h"
#include "engine/services/Display.h"
#include "engine/services/SettingsStore.h"
#include "game/common/SettingsKeys.h"

namespace {

// 80 % of the device's screen, each side cut toward zero to whole pixels.
qf::Resolution firstChoice(const qf::Display& display) {
  const qf::Resolution screen = display.screenResolution();
  return {static_cast<int>(static_cast<float>(screen.width) * 0.8f), static_cast<int>(static_cast<float>(screen.height) * 0.8f)};
}

void store(qf::SettingsStore& store, qf::Resolution r) {
  store.set(SettingsKeys::height, r.height);
  store.set(SettingsKeys::width, r.width);
}

}  // namespace

void LoadResolution::awake() {
  qf::SettingsStore* settings = engine().module<qf::SettingsStore>();
  qf::Display* display = engine().module<qf::Display>();
  if (!settings || !display) return;
  if (settings->get(SettingsKeys::height) == 1) store(*settings, firstChoice(*display));
  qf::Resolution stored{settings->get(SettingsKeys::width), settings->get(SettingsKeys::height)};
  if (!display->canRender(stored)) {
    // A stored size this device cannot draw (a damaged store, or one copied from another
    // device) would fail every start the same way: choose again, as on a first launch.
    const qf::Resolution chosen = display->renderable(firstChoice(*display));
    spdlog::warn("resolution: the stored {} x {} cannot be rendered here (1 to {} pixels a side); chose {} x {}",
                 stored.width, stored.height, display->maxFrameSide(), chosen.width, chosen.height);
    store(*settings, chosen);
    stored = chosen;
  }
  display->setResolution(stored.width, stored.height, true);
}

void LoadResolution::describe(qf::SchemaBuilder<LoadResolution>& /*s*/) {}
