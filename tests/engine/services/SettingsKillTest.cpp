// Durability of the settings store: a writer process is killed (SIGKILL, no chance to clean up)
// at random moments while it writes, again and again. Afterwards every store must open without
// recovery, every key must hold a value that was really written, and every write the writer had
// seen return must be there.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/services/SettingsStore.h"
#include "tests/engine/services/TempFolder.h"
#include "support/WebLimits.h"

namespace qf {
namespace {

constexpr int kKeys = 8;

std::string intKey(int k) { return "i" + std::to_string(k); }
std::string floatKey(int k) { return "f" + std::to_string(k); }
std::string textKey(int k) { return "s" + std::to_string(k); }

// Write number n: three keys of slot n % kKeys, each holding a value that names n.
[[noreturn]] void writerMain(const std::filesystem::path& file, std::int32_t base, int ackFd) {
  auto store = SettingsStore::open(file);
  if (!store.ok()) _exit(3);
  for (std::int32_t n = base;; ++n) {
    const int k = n % kKeys;
    bool ok = store->setInt(intKey(k), n);
    ok = store->setFloat(floatKey(k), static_cast<float>(n) * 0.25f) && ok;
    ok = store->setString(textKey(k), "v" + std::to_string(n)) && ok;
    if (!ok) _exit(4);
    // Tell the parent that all three writes of n have returned.
    if (write(ackFd, &n, sizeof n) != sizeof n) _exit(5);
  }
}

struct RoundResult {
  std::vector<std::int32_t> acked;
  int status = 0;
};

// Kills the writer after it has acknowledged `acksBeforeKill` numbers plus `delay`, so the kill
// lands in the middle of the writes whatever the speed of the machine; with no acks asked for, it
// can land anywhere from process start-up and store creation on.
RoundResult killedWriter(const std::filesystem::path& file, std::int32_t base, int acksBeforeKill,
                         std::chrono::microseconds delay) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    writerMain(file, base, fds[1]);
  }
  close(fds[1]);
  RoundResult r;
  std::int32_t n = 0;
  while (static_cast<int>(r.acked.size()) < acksBeforeKill && read(fds[0], &n, sizeof n) == sizeof n)
    r.acked.push_back(n);
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  // The pipe buffer (64 KiB) holds far more acks than the writer gets to send in the delay.
  while (read(fds[0], &n, sizeof n) == sizeof n) r.acked.push_back(n);
  close(fds[0]);
  waitpid(pid, &r.status, 0);
  return r;
}

TEST(SettingsKill, StoresSurviveWritersKilledAtRandomMoments) {
  QF_SKIP_ON_WEB("it forks the writers");
  test::TempFolder dir;
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  std::uniform_int_distribution<int> acks(1, 40);

  for (int round = 0; round < 40; ++round) {
    // Every fourth round a brand-new store, killed without waiting for any write, so start-up
    // and the creation of the file get interrupted too; the others keep hammering three
    // long-lived stores and are killed somewhere in the middle of their writes.
    const bool fresh = round % 4 == 0;
    const auto file = fresh ? dir / ("fresh" + std::to_string(round) + ".db") : dir / ("store" + std::to_string(round % 3) + ".db");
    const std::int32_t base = (round + 1) * 1'000'000;
    const int acksBeforeKill = fresh ? 0 : acks(rng);
    const auto delay = std::chrono::microseconds(delayUs(rng));

    const RoundResult r = killedWriter(file, base, acksBeforeKill, delay);
    ASSERT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGKILL)
        << "round " << round << ": the writer stopped by itself (status " << r.status << ")";

    auto store = SettingsStore::open(file);
    ASSERT_TRUE(store.ok()) << "round " << round << ": " << store.error();

    std::map<int, std::int32_t> lastAcked;
    for (std::int32_t n : r.acked) lastAcked[n % kKeys] = n;

    for (int k = 0; k < kKeys; ++k) {
      SCOPED_TRACE("round " + std::to_string(round) + " slot " + std::to_string(k));
      if (!store->hasKey(intKey(k))) {
        EXPECT_EQ(lastAcked.count(k), 0u) << "an acknowledged write is missing";
        continue;
      }
      const std::int32_t i = store->getInt(intKey(k), -1);
      ASSERT_GE(i, 0) << "not stored as an int";
      EXPECT_EQ(i % kKeys, k) << "a value that was never written to this key";
      if (auto it = lastAcked.find(k); it != lastAcked.end()) {
        EXPECT_GE(i, it->second) << "an acknowledged write was lost";
        // The writer may have got further than its last ack, by at most the write in flight.
        EXPECT_LE(i, it->second + kKeys);
        // The float and text of an acknowledged number are there too.
        const float f = store->getFloat(floatKey(k), -1.0f);
        EXPECT_GE(f, static_cast<float>(it->second) * 0.25f);
        const std::string s = store->getString(textKey(k), "");
        ASSERT_FALSE(s.empty());
        const long parsed = std::stol(s.substr(1));
        EXPECT_EQ(parsed % kKeys, k);
        EXPECT_GE(parsed, it->second);
      }
    }
  }
}

}  // namespace
}  // namespace qf
