// Copies of a CowVector share one buffer until one of them is edited; an edit through any
// mutable access must never show in another copy, and a schema copy of the field shares too.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/CowVector.h"
#include "engine/core/Schema.h"

namespace {

using qf::CowVector;

TEST(CowVector, CopiesShareUntilEitherSideIsEdited) {
  CowVector<std::string> a{"idle", "paint"};
  CowVector<std::string> b = a;
  EXPECT_TRUE(b.sharesWith(a));
  EXPECT_EQ(b.view()[1], "paint");
  b.push_back("cry");
  EXPECT_FALSE(b.sharesWith(a));
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(b.size(), 3u);

  CowVector<std::string> c = a;
  a[0] = "changed";  // the original is edited, the copy keeps the old values
  EXPECT_EQ(c[0], "idle");
  EXPECT_EQ(a.view()[0], "changed");

  CowVector<std::string> d = c;
  for (std::string& s : d) s += "!";
  EXPECT_EQ(c.view()[0], "idle");
  EXPECT_EQ(d.view()[0], "idle!");
}

TEST(CowVector, ConstReadsNeverUnshare) {
  const CowVector<int> a{1, 2, 3};
  CowVector<int> b = a;
  const CowVector<int>& cb = b;
  int sum = 0;
  for (int v : cb) sum += v;
  EXPECT_EQ(sum + cb[0] + static_cast<int>(cb.size()), 10);
  EXPECT_TRUE(b.sharesWith(a));
}

TEST(CowVector, EmptyAndClearedVectorsReadAsEmptyAndAcceptEdits) {
  CowVector<int> a;
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(a.view().empty());
  a.resize(2);
  a.clear();
  EXPECT_EQ(a.size(), 0u);
  a.emplace_back(7);
  EXPECT_EQ(a.front(), 7);
}

struct Holder {
  CowVector<int> values;
};

TEST(CowVector, SchemaArrayAccessCopiesAndEditsLikeAVector) {
  const qf::FieldType t = qf::fieldTypeOf<CowVector<int>>();
  ASSERT_EQ(t.kind, qf::FieldKind::Array);
  Holder src{{1, 2}};
  Holder dst;
  t.copy(&dst.values, &src.values);
  EXPECT_TRUE(dst.values.sharesWith(src.values));
  EXPECT_EQ(t.arraySize(&dst.values), 2u);
  *static_cast<int*>(t.arrayAt(&dst.values, 1)) = 5;  // as a scene file's loader writes it
  EXPECT_EQ(src.values.view()[1], 2);
  EXPECT_EQ(dst.values.view()[1], 5);
  t.arrayResize(&dst.values, 3);
  EXPECT_EQ(dst.values.size(), 3u);
  EXPECT_EQ(src.values.size(), 2u);
}

}  // namespace
