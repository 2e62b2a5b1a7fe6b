// Stamping of the placement lists from the level number.
#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "game/control/GameManager.h"
#include "game/generation/PlaqueGenerator.h"

namespace {

class PlacementListsTest : public ::testing::Test {
 protected:
  void TearDown() override { GameManager::currentLevelIndex = 1; }

  static PlaqueGenerator stamped(int level) {
    GameManager::currentLevelIndex = level;
    PlaqueGenerator g;
    g.initListDiams();
    return g;
  }
};

const int kLevels[] = {0, 1, 2, 29, 100, -1, -37, 21474836, INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1};

TEST_F(PlacementListsTest, MarksStayInsideRows13To122WithValidValues) {
  for (int level : kLevels) {
    SCOPED_TRACE(level);
    const PlaqueGenerator g = stamped(level);
    int marks = 0;
    for (int i = 0; i < PlaqueGenerator::kListSize; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const bool marked = g.listDiams[u] || g.listIncreaser[u] || g.listPink[u];
      if (!marked) continue;
      ++marks;
      EXPECT_GE(i, 117) << "mark in the first 13 rows";
      EXPECT_LE(i, 1105) << "mark past the stamping limit";
      EXPECT_TRUE(g.listDiams[u] == 0 || g.listDiams[u] == 1);
      EXPECT_TRUE(g.listIncreaser[u] >= 0 && g.listIncreaser[u] <= 2);
      EXPECT_TRUE(g.listPink[u] == 0 || g.listPink[u] == 1);
    }
    EXPECT_GT(marks, 100);
    // Every section ran: counters grow by 10 per gate form, three forms a group, 8 to 24 groups.
    EXPECT_EQ((g.randNumberUse - 1) % 30, 0);
    EXPECT_GE(g.randNumberUse, 1 + 8 * 30);
    EXPECT_LE(g.randNumberUse, 1 + 24 * 30);
    EXPECT_EQ(g.precendant, 3);
    EXPECT_EQ(g.spaceY % 9, 0);
  }
}

TEST_F(PlacementListsTest, SameLevelSameListsAndLevelsDiffer) {
  const PlaqueGenerator a = stamped(29);
  const PlaqueGenerator b = stamped(29);
  EXPECT_EQ(a.listDiams, b.listDiams);
  EXPECT_EQ(a.listIncreaser, b.listIncreaser);
  EXPECT_EQ(a.listPink, b.listPink);
  EXPECT_EQ(a.spaceY, b.spaceY);

  std::set<std::vector<int>> seen;
  for (int level : kLevels) {
    const PlaqueGenerator g = stamped(level);
    std::vector<int> all = g.listDiams;
    all.insert(all.end(), g.listIncreaser.begin(), g.listIncreaser.end());
    all.insert(all.end(), g.listPink.begin(), g.listPink.end());
    EXPECT_TRUE(seen.insert(all).second) << "level " << level << " repeats another level's lists";
  }
}

TEST_F(PlacementListsTest, RestampingClearsEarlierMarks) {
  GameManager::currentLevelIndex = 3;
  PlaqueGenerator g;
  g.listDiams.assign(PlaqueGenerator::kListSize, 1);
  g.listPink.assign(PlaqueGenerator::kListSize, 1);
  g.initListDiams();
  EXPECT_EQ(g.listDiams, stamped(3).listDiams);
  EXPECT_EQ(g.listPink, stamped(3).listPink);
}

// Gate rows: within each row the grow marks (or the diamonds that replace them) and the shrink
// marks that partner them sit on opposite sides, never overlapping, as the partner table says.
TEST_F(PlacementListsTest, GateFormsAndPartnersShareRowsOnOppositeSides) {
  int rowsWithMiddleForm = 0;
  for (int level = -20; level < 40; ++level) {
    SCOPED_TRACE(level);
    const PlaqueGenerator g = stamped(level);
    auto growOf = [&g](int row) {
      std::vector<int> cols;
      for (int c = 0; c < 9; ++c) {
        const auto i = static_cast<std::size_t>(row * 9 + c);
        if (g.listDiams[i] == 1 || g.listIncreaser[i] == 1) cols.push_back(c);
      }
      return cols;
    };
    for (int row = 13; row <= 122; ++row) {
      const std::vector<int> grow = growOf(row);
      std::vector<int> shrink;
      for (int c = 0; c < 9; ++c)
        if (g.listIncreaser[static_cast<std::size_t>(row * 9 + c)] == 2) shrink.push_back(c);
      if (grow.empty()) {
        EXPECT_TRUE(shrink.empty()) << "shrink gates without their form in row " << row;
        continue;
      }
      ASSERT_TRUE(grow.size() == 2 || grow.size() == 3) << "row " << row;
      EXPECT_EQ(grow.back() - grow.front() + 1, static_cast<int>(grow.size())) << "form not contiguous";
      EXPECT_GE(grow.front(), 1);
      EXPECT_LE(grow.back(), 7);
      const int b = grow.front();
      if (b == 3) {
        EXPECT_TRUE(shrink.empty()) << "a middle form has no partner";
        ++rowsWithMiddleForm;
        continue;
      }
      if (shrink.empty()) {
        // Partners are three rows tall: the fourth row of a four-row form stands alone (cut to
        // its first cells when it crosses the stamping limit).
        const std::vector<int> above = growOf(row - 1);
        EXPECT_TRUE(above.size() == 3 && growOf(row - 2) == above && growOf(row - 3) == above &&
                    std::equal(grow.begin(), grow.end(), above.begin()))
            << "row " << row << " form at " << b;
        continue;
      }
      for (int s : shrink) EXPECT_EQ(std::count(grow.begin(), grow.end(), s), 0);
      const int d = shrink.front();
      switch (b) {
        case 1:
          EXPECT_TRUE((shrink.size() == 3 && d == 5) || (shrink.size() == 2 && (d == 5 || d == 6)));
          break;
        case 2:
          EXPECT_TRUE(shrink.size() == 2 && d == 6);
          break;
        case 4:
          EXPECT_TRUE(shrink.size() == 2 && d == 1);
          break;
        case 5:
          EXPECT_TRUE((shrink.size() == 3 && d == 1) || (shrink.size() == 2 && (d == 1 || d == 2)));
          break;
        case 6:
          EXPECT_TRUE(shrink.size() == 3 && d == 0);
          break;
        default:
          ADD_FAILURE() << "form at column " << b;
      }
    }
  }
  EXPECT_GT(rowsWithMiddleForm, 0);
}

// Diamonds come only from double groups, whose first form is stamped into listDiams; a level's
// very first group is never double, so the first gate rows never hold diamonds.
TEST_F(PlacementListsTest, DiamondsOnlyAfterAFullGroup) {
  int levelsWithDiamonds = 0;
  for (int level = 0; level < 60; ++level) {
    const PlaqueGenerator g = stamped(level);
    const auto firstGate = std::find_if(g.listIncreaser.begin(), g.listIncreaser.end(), [](int v) { return v == 1; });
    const auto firstDiamond = std::find(g.listDiams.begin(), g.listDiams.end(), 1);
    if (firstDiamond == g.listDiams.end()) continue;
    ++levelsWithDiamonds;
    EXPECT_LT(firstGate - g.listIncreaser.begin(), firstDiamond - g.listDiams.begin()) << "level " << level;
  }
  EXPECT_GT(levelsWithDiamonds, 30);
}

TEST_F(PlacementListsTest, DoubleGroupStampsItsFirstFormAsDiamonds) {
  GameManager::currentLevelIndex = 5;
  PlaqueGenerator g = stamped(5);
  g.listDiams.assign(PlaqueGenerator::kListSize, 0);
  g.listIncreaser.assign(PlaqueGenerator::kListSize, 0);
  g.spaceY = 0;

  g.precendant = 0;  // first group of a level: 0 + 3 < 6, no diamonds even when double
  g.generateListIncreaser(true);
  EXPECT_EQ(std::count(g.listDiams.begin(), g.listDiams.end(), 1), 0);
  EXPECT_EQ(g.precendant, 3);

  g.generateListIncreaser(false);  // not double: never diamonds
  EXPECT_EQ(std::count(g.listDiams.begin(), g.listDiams.end(), 1), 0);

  const int cursor = g.spaceY;
  g.generateListIncreaser(true);  // 3 + 3 >= 6: the first form is diamonds
  const auto diamonds = std::count(g.listDiams.begin(), g.listDiams.end(), 1);
  EXPECT_TRUE(diamonds == 6 || diamonds == 9 || diamonds == 12) << diamonds;
  const auto firstDiamond = std::find(g.listDiams.begin(), g.listDiams.end(), 1) - g.listDiams.begin();
  EXPECT_EQ((firstDiamond - PlaqueGenerator::kStampBase - cursor) / 9, 0) << "diamonds start on the group's first row";
}

// A form whose origin lies on row 122 (base 1098) keeps only its offsets 0 and 1; one that starts
// at 1100 stamps nothing. A single-entry list makes the drawn form known.
TEST_F(PlacementListsTest, StampingStopsAtTheLimit) {
  PlaqueGenerator g = stamped(8);
  struct Case {
    FormType form;
    int spaceY;
    std::vector<int> marked;
  };
  const Case cases[] = {
      {g.pinkForm_0_L, 981, {1098, 1099}},
      {g.pinkForm_3_C, 981, {1098, 1099}},
      {g.pinkForm_6_R, 981, {}},  // its first cell is offset 3: past the limit already
      {g.pinkForm_0_L, 983, {}},  // first base index 1100
      {g.pinkForm_2_C, 972, {1089, 1090, 1091, 1095, 1096, 1097, 1098, 1099}},
  };
  for (const Case& c : cases) {
    g.listPink.assign(PlaqueGenerator::kListSize, 0);
    g.listPinkFormType = {c.form};
    g.spaceY = c.spaceY;
    EXPECT_EQ(g.generateListPink(), 9 * (c.form.sizeY + 2));
    std::vector<int> marked;
    for (int i = 0; i < PlaqueGenerator::kListSize; ++i)
      if (g.listPink[static_cast<std::size_t>(i)]) marked.push_back(i);
    EXPECT_EQ(marked, c.marked) << "spaceY " << c.spaceY;
  }

  // Gate forms: the cut happens on the base index, before the column shift.
  g.listFormType = {g.formType_2, g.formType_2, g.formType_2};
  g.listIncreaser.assign(PlaqueGenerator::kListSize, 0);
  g.listDiams.assign(PlaqueGenerator::kListSize, 0);
  g.spaceY = 981;
  g.generateListIncreaser(false);
  std::vector<int> grow, shrink;
  for (int i = 0; i < PlaqueGenerator::kListSize; ++i) {
    if (g.listIncreaser[static_cast<std::size_t>(i)] == 1) grow.push_back(i);
    if (g.listIncreaser[static_cast<std::size_t>(i)] == 2) shrink.push_back(i);
  }
  ASSERT_EQ(grow.size(), 2u);
  EXPECT_EQ(grow[1], grow[0] + 1);
  EXPECT_GE(grow[0], 1099);  // 1098 + a shift of 1 to 5
  EXPECT_LE(grow[1], 1105);
  EXPECT_TRUE(shrink.empty() || shrink.size() == 2u);
  EXPECT_EQ(g.spaceY, 981 + 3 * 9 * 5);
}

}  // namespace
