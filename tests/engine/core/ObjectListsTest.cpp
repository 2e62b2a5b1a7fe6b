// The list that keeps an object's first components in place: against a plain vector model, over
// random appends, erasures at any position and clears, across the move from inline storage to
// a buffer and back to empty; every element is destroyed exactly once, in order on clear.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ObjectLists.h"

namespace qf {
namespace {

struct Tracked {
  explicit Tracked(int v, std::vector<int>* gone) : value(v), gone(gone) {}
  ~Tracked() { gone->push_back(value); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  int value;
  std::vector<int>* gone;
};

std::vector<int> valuesOf(const InlineOwnerList<Tracked, 3>& list) {
  std::vector<int> out;
  for (const auto& p : list) out.push_back(p->value);
  return out;
}

TEST(InlineOwnerList, MatchesAVectorThroughGrowthErasureAndClear) {
  std::vector<int> gone;
  std::mt19937 rng(11);
  int next = 0;
  for (int round = 0; round < 50; ++round) {
    InlineOwnerList<Tracked, 3> list;
    std::vector<int> model;
    const int steps = std::uniform_int_distribution<int>(0, 24)(rng);
    for (int s = 0; s < steps; ++s) {
      if (model.empty() || std::uniform_int_distribution<int>(0, 2)(rng) != 0) {
        list.push_back(std::make_unique<Tracked>(next, &gone));
        model.push_back(next++);
      } else {
        const auto at = std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(rng);
        gone.clear();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        EXPECT_EQ(gone, std::vector<int>{model[at]}) << "exactly the erased one goes";
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      }
      ASSERT_EQ(valuesOf(list), model) << "round " << round << " step " << s;
      ASSERT_EQ(list.size(), model.size());
      if (!model.empty()) {
        EXPECT_EQ(list[model.size() - 1]->value, model.back());
      }
    }
    gone.clear();
    if (round % 2 == 0) {
      list.clear();
      EXPECT_EQ(gone, model) << "clear destroys first to last";
      EXPECT_TRUE(list.empty());
    }
    // Otherwise the list's own end destroys what is left.
  }
}

TEST(InlineOwnerList, ReserveKeepsTheElements) {
  std::vector<int> gone;
  InlineOwnerList<Tracked, 3> list;
  list.push_back(std::make_unique<Tracked>(1, &gone));
  list.push_back(std::make_unique<Tracked>(2, &gone));
  const Tracked* first = list[0].get();
  list.reserve(40);
  EXPECT_EQ(valuesOf(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(list[0].get(), first) << "the objects themselves never move";
  EXPECT_TRUE(gone.empty());
}

}  // namespace
}  // namespace qf
