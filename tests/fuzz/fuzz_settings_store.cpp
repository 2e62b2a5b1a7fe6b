// Fuzz target: the settings store reading a store file that anything may have written. The input
// is the file's bytes. Opening must never fail or throw (a bad file is set aside, a bad entry
// costs its key), and every key of the game must then read as a value of its kind within its
// range; a write afterwards must work on whatever store was opened.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/SettingsStore.h"
#include "game/common/SettingsKeys.h"

namespace {

namespace fs = std::filesystem;

// One folder per fuzzing process, in memory when the system has /dev/shm.
const fs::path& folder() {
  static const fs::path dir = [] {
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
    fs::path d = base / ("quillfen-fuzz-store-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void checkInt(const qf::SettingsStore& store, const qf::IntSetting& key) {
  const std::int32_t v = store.get(key);
  check(v >= key.min && v <= key.max);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  fs::remove_all(folder(), ec);
  fs::create_directories(folder(), ec);
  const fs::path file = folder() / qf::SettingsStore::kFileName;
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qf::SettingsStore store = qf::SettingsStore::openOrRecover(file);
  for (const qf::IntSetting& key :
       {SettingsKeys::CurrentLevelIndex, SettingsKeys::NbDiams, SettingsKeys::BestScore, SettingsKeys::PowerStatBonus,
        SettingsKeys::height, SettingsKeys::width, SettingsKeys::soundMuted})
    checkInt(store, key);
  const float bar = store.get(SettingsKeys::PercentLevelup);
  check(std::isfinite(bar) && bar >= SettingsKeys::PercentLevelup.min && bar <= SettingsKeys::PercentLevelup.max);
  for (const qf::TextSetting& key : {SettingsKeys::listDiams, SettingsKeys::listIncreaser, SettingsKeys::listMalus})
    (void)store.get(key);
  // The raw reads too: they never fail, whatever kind the entry holds.
  (void)store.getInt("NbDiams", 0);
  (void)store.getFloat("NbDiams", 0.0f);
  (void)store.getString("NbDiams");
  // The store opened takes a write, and reads it back.
  {
    qf::SettingsStore::Transaction results(store);
    store.set(SettingsKeys::CurrentLevelIndex, 2);
    store.set(SettingsKeys::NbDiams, 40);
    results.commit();
  }
  check(store.get(SettingsKeys::CurrentLevelIndex) == 2 && store.get(SettingsKeys::NbDiams) == 40);
  return 0;
}
