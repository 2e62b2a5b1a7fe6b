// The objects' free lists: a block given back is the next one handed out for its size class,
// in every build (sanitizer builds run the very same lists as release).
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectMemory.h"
#include "engine/core/Scene.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

TEST(ObjectMemory, BlocksAreReusedBySizeClass) {
  const struct {
    std::size_t first, second;
    bool sameBlock;
  } cases[] = {{24, 24, true}, {17, 32, true}, {32, 33, false}, {1024, 1024, true}, {8, 16, true}};
  for (const auto& c : cases) {
    void* a = objectmemory::allocate(c.first);
    objectmemory::release(a, c.first);
    void* b = objectmemory::allocate(c.second);
    EXPECT_EQ(a == b, c.sameBlock) << c.first << " then " << c.second;
    objectmemory::release(b, c.second);
  }
  // Big blocks go to the global allocator and back.
  void* big = objectmemory::allocate(4096);
  ASSERT_NE(big, nullptr);
  objectmemory::release(big, 4096);
}

TEST(ObjectMemory, ADestroyedObjectsBlockIsUsedAgain) {
  test::TestWorld w;
  GameObject* first = nullptr;
  w.load([&](Scene& s) { first = &s.createObject("a"); });
  const void* address = first;
  w.scene().destroy(*first);
  w.step();
  EXPECT_EQ(static_cast<const void*>(&w.scene().createObject("b")), address);
}

}  // namespace
}  // namespace qf
