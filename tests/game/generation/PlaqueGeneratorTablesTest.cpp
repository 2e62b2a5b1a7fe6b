// The generator's fixed tables: gate forms, pink forms in list order, sky colours.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/generation/PlaqueGenerator.h"

namespace {

// The cells of a form as "row: columns" text, rows joined by "; ", e.g. "0-8; 0-2 6-8".
// Written independently of the offset lists so a slip in either shows up.
std::string rowsOf(const FormType& f) {
  // Offsets count cells row by row in rows nine wide, so offset 22 is row 2, column 4. The map
  // puts the rows in ascending order whatever the order of the list, while the columns keep their
  // list order within a row.
  std::map<int, std::vector<int>> rows;
  for (int o : f.listPositionX) rows[o / 9].push_back(o % 9);
  std::ostringstream out;
  int expectedRow = 0;
  for (const auto& [row, cols] : rows) {
    // A row without cells is written as "-", so a gap in the offsets shows up in the text instead
    // of moving later rows up.
    while (expectedRow < row) {
      out << (expectedRow ? "; " : "") << "-";
      ++expectedRow;
    }
    out << (row ? "; " : "");
    for (std::size_t i = 0; i < cols.size();) {
      // Neighbouring columns merge into one range: 0, 1, 2, 6, 7, 8 becomes "0-2 6-8". A repeated
      // or unsorted column breaks the run, so 0, 0 prints as "0 0" and fails the comparison.
      std::size_t j = i;
      while (j + 1 < cols.size() && cols[j + 1] == cols[j] + 1) ++j;
      out << (i ? " " : "") << cols[i];
      if (j > i) out << "-" << cols[j];
      i = j + 1;
    }
    ++expectedRow;
  }
  return out.str();
}

struct FormCase {
  const char* name;
  std::string rows;
  int sizeY;
  int decalX;
};

// Built once, on first use, and shared by the form tests. The form lists are empty after
// construction, so initListDiams() has to run before they can be read. The reference is not const:
// a test that changed this object would change what later tests see.
PlaqueGenerator& filled() {
  static PlaqueGenerator g = [] {
    PlaqueGenerator p;
    p.initListDiams();
    return p;
  }();
  return g;
}

TEST(PlaqueGeneratorTablesTest, GateFormsInOrder) {
  // For the gate forms sizeY equals the number of rows with cells, and decalX equals the width in
  // columns.
  const FormCase expected[] = {
      {"formType_0", "0-1; 0-1; 0-1", 3, 2},
      {"formType_1", "0-2; 0-2; 0-2", 3, 3},
      {"formType_2", "0-2; 0-2; 0-2; 0-2", 4, 3},
  };
  const auto& list = filled().listFormType;
  // A fatal check, because the loop uses the same index for expected[], which has just three
  // entries.
  ASSERT_EQ(list.size(), 3u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(rowsOf(list[i]), expected[i].rows);
    EXPECT_EQ(list[i].sizeY, expected[i].sizeY);
    EXPECT_EQ(list[i].decalX, expected[i].decalX);
    EXPECT_EQ(list[i].type, PlaqueGenerator::Type1);
    EXPECT_FALSE(list[i].isComplicate);
  }
  // The raw offsets are checked once as well, so this form does not depend on rowsOf() alone: two
  // cells in each of three rows, a row apart by 9.
  EXPECT_EQ(filled().formType_0.listPositionX, (std::vector<int>{0, 1, 9, 10, 18, 19}));
}

TEST(PlaqueGeneratorTablesTest, PinkFormsInListOrder) {
  // sizeY is a value of its own, not the row count. pinkForm_0_L and pinkForm_5_L have the same
  // cells over four rows, yet the first has sizeY 3 and the second 4.
  const FormCase expected[] = {
      {"pinkForm_0_L", "0-8; 0-8; 0-4; 0-4", 3, 0},
      {"pinkForm_0_R", "0-8; 0-8; 4-8; 4-8", 3, 0},
      {"pinkForm_1_C", "0-8; 0-2 6-8; 0-1 7-8", 3, 0},
      {"pinkForm_1_L", "0-8; 0-8; 0-1; 0-1", 4, 0},
      {"pinkForm_1_R", "0-8; 0-8; 7-8; 7-8", 4, 0},
      {"pinkForm_2_L", "0-8; 0-2 7-8; 0-1 7-8; 0 7-8", 4, 0},
      {"pinkForm_2_R", "0-8; 0-1 6-8; 0-1 7-8; 0-1 8", 4, 0},
      {"pinkForm_3_L", "0-8; 0-8; 0-1 8; 0-1 8; 0-1 8", 5, 0},
      {"pinkForm_3_R", "0-8; 0-8; 0 7-8; 0 7-8; 0 7-8", 5, 0},
      {"pinkForm_4_L", "0-8; 0-8; 0-3; 0-2", 4, 0},
      {"pinkForm_4_R", "0-8; 0-8; 5-8; 6-8", 4, 0},
      {"pinkForm_5_L", "0-8; 0-8; 0-4; 0-4", 4, 0},
      {"pinkForm_5_R", "0-8; 0-8; 4-8; 4-8", 4, 0},
      {"pinkForm_6_L", "0-5; 0-5; 0-5; 0-5", 4, 0},
      {"pinkForm_6_R", "3-8; 3-8; 3-8; 3-8", 4, 0},
      {"pinkForm_2_C", "0-2 6-8; 0-2 6-8; 0-1 7-8", 3, 0},
      {"pinkForm_3_C", "0-8; 0 3-5 8; 0 4 8", 3, 0},
  };
  const auto& list = filled().listPinkFormType;
  ASSERT_EQ(list.size(), 17u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(rowsOf(list[i]), expected[i].rows);
    EXPECT_EQ(list[i].sizeY, expected[i].sizeY);
    EXPECT_EQ(list[i].decalX, expected[i].decalX);
    // rowsOf() groups by row and so hides rows listed out of order: 9, 0 gives the same text as 0,
    // 9. This check catches that.
    EXPECT_TRUE(std::is_sorted(list[i].listPositionX.begin(), list[i].listPositionX.end()));
  }
  // The list order is not the field order: check a few positions by field.
  EXPECT_EQ(list[2].listPositionX, filled().pinkForm_1_C.listPositionX);
  EXPECT_EQ(list[15].listPositionX, filled().pinkForm_2_C.listPositionX);
  EXPECT_EQ(list[16].listPositionX, filled().pinkForm_3_C.listPositionX);
  // Offsets 9, 12 to 14 and 17 are row 1, columns 0, 3 to 5 and 8; 18, 22 and 26 are row 2,
  // columns 0, 4 and 8.
  EXPECT_EQ(filled().pinkForm_3_C.listPositionX, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 17, 18, 22, 26}));
}

TEST(PlaqueGeneratorTablesTest, TwentySkyColoursInOrder) {
  const int bytes[20][3] = {{73, 216, 255},  {145, 209, 238}, {238, 201, 145}, {145, 175, 238}, {135, 226, 133},
                            {147, 133, 226}, {191, 133, 226}, {226, 133, 217}, {226, 133, 143}, {226, 175, 133},
                            {226, 207, 133}, {208, 226, 133}, {133, 226, 140}, {133, 226, 193}, {133, 213, 126},
                            {133, 177, 226}, {133, 154, 226}, {105, 170, 250}, {105, 105, 250}, {250, 140, 105}};
  // The constructor leaves listColorsSky empty, so InitGroupColor() must run before the colours
  // are read.
  PlaqueGenerator g;
  g.InitGroupColor();
  ASSERT_EQ(g.listColorsSky.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const qf::Color& c = g.listColorsSky[static_cast<std::size_t>(i)];
    // The comparison is exact, so the table must hold the same float that byte / 255.0f gives. A
    // decimal rounded by hand, such as 0.286 for 73, would fail.
    EXPECT_EQ(c.r, static_cast<float>(bytes[i][0]) / 255.0f);
    EXPECT_EQ(c.g, static_cast<float>(bytes[i][1]) / 255.0f);
    EXPECT_EQ(c.b, static_cast<float>(bytes[i][2]) / 255.0f);
    EXPECT_EQ(c.a, 1.0f);
  }
}

TEST(PlaqueGeneratorTablesTest, ConstructionDefaults) {
  // No init call is made here: these are the values a generator has before its lists are stamped
  // or its tables filled.
  PlaqueGenerator g;
  EXPECT_EQ(g.nbX, 9);
  EXPECT_EQ(g.nbY, 21);
  EXPECT_EQ(g.sizeScale, 2.4f);
  EXPECT_EQ(g.sizeScaleY, 0.2f);
  EXPECT_EQ(g.listDiams.size(), 1200u);
  EXPECT_EQ(g.listIncreaser.size(), 1200u);
  EXPECT_EQ(g.listPink.size(), 1200u);
  EXPECT_EQ(g.randNumberUse, 1);
  EXPECT_EQ(g.nbNormalGenerate, 1);
  EXPECT_EQ(g.lastChangeColor, 999);
  EXPECT_EQ(g.listChangeColorsPf.size(), 6u);
  EXPECT_TRUE(g.listFormType.empty());
  EXPECT_TRUE(g.listColorsSky.empty());
  // Alpha is 0 here too, unlike the sky colours, which all have alpha 1.
  EXPECT_EQ(g.firstColor, (qf::Color{0, 0, 0, 0}));
}

}  // namespace
