// The object pool behind objects and their lists: blocks of every size class keep their contents
// apart while others of all sizes come and go, and big blocks start on a cache line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Object.h"

namespace qf {
namespace {

struct Held {
  unsigned char* block;
  std::size_t size;
  unsigned char fill;
};

bool intact(const Held& h) {
  for (std::size_t i = 0; i < h.size; ++i)
    if (h.block[i] != h.fill) return false;
  return true;
}

TEST(ObjectPool, BlocksOfMixedSizesNeverOverlapAndBigOnesStartOnACacheLine) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> sizeOf(1, 1100);  // past the largest class too
  std::vector<Held> held;
  for (int round = 0; round < 4000; ++round) {
    if (!held.empty() && rng() % 3 == 0) {
      const std::size_t at = rng() % held.size();
      ASSERT_TRUE(intact(held[at])) << "a block of " << held[at].size << " bytes was overwritten";
      Object::freeBlock(held[at].block, held[at].size);
      held[at] = held.back();
      held.pop_back();
      continue;
    }
    const std::size_t size = sizeOf(rng);
    auto* block = static_cast<unsigned char*>(Object::allocateBlock(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
#if !defined(__SANITIZE_ADDRESS__)  // sanitizer builds hand every block to the global allocator
    if (size > 128 && size <= 1024) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << size;
    }
#endif
    const auto fill = static_cast<unsigned char>(round);
    std::memset(block, fill, size);
    held.push_back({block, size, fill});
  }
  for (const Held& h : held) {
    EXPECT_TRUE(intact(h));
    Object::freeBlock(h.block, h.size);
  }
}

}  // namespace
}  // namespace qf
