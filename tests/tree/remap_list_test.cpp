// The list that grows by remapping: what was pushed or appended stays in
// place across every growth, an element of the list pushed onto it while
// it grows included, a released or moved-from list starts empty, and a
// list assigned zeros holds nothing else.
#include "tree/remap_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace xov::tree {
namespace {

struct Wide {
  uint64_t a;
  uint32_t b;
};

TEST(RemapList, KeepsItsElementsAcrossGrowth) {
  RemapList<Wide> list;
  std::vector<Wide> want;
  // Far past one page, so the mapping moves several times; each push at
  // capacity copies an element of the list itself.
  for (uint32_t i = 0; i < 300000; ++i) {
    if (i > 0 && list.size() == list.capacity()) {
      const Wide& own = list[i / 2];
      list.push_back(own);
      want.push_back(want[i / 2]);
      continue;
    }
    list.push_back({uint64_t{i} * 7919, i});
    want.push_back({uint64_t{i} * 7919, i});
  }
  ASSERT_EQ(list.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(list[i].a, want[i].a) << i;
    ASSERT_EQ(list[i].b, want[i].b) << i;
  }
  size_t n = 0;
  for (const Wide& w : list) n += w.b == want[n].b;
  EXPECT_EQ(n, want.size());
}

TEST(RemapList, AppendsPopsReleasesAndMoves) {
  RemapList<char> text;
  const std::string_view piece = "header/path";
  for (int i = 0; i < 1000; ++i) text.Append(piece.data(), piece.size());
  text.Append(nullptr, 0);
  ASSERT_EQ(text.size(), 1000 * piece.size());
  EXPECT_EQ(std::string_view(text.begin() + 999 * piece.size(), piece.size()), piece);
  text.pop_back();
  EXPECT_EQ(text.back(), 't');

  RemapList<char> moved(std::move(text));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.capacity(), 0u);
  EXPECT_EQ(moved.size(), 1000 * piece.size() - 1);
  text = std::move(moved);
  EXPECT_EQ(text.size(), 1000 * piece.size() - 1);
  EXPECT_EQ(text[piece.size()], 'h');

  text.Release();
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.capacity(), 0u);
  text.push_back('x');
  EXPECT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0], 'x');
}

// Zeros whatever the list held before, in the heap and in a mapping.
TEST(RemapList, AssignZerosGivesOnlyZeros) {
  for (const size_t n : {size_t{100}, size_t{1} << 20}) {
    SCOPED_TRACE(n);
    RemapList<Wide> list;
    for (size_t i = 0; i < n; ++i) list.push_back({~uint64_t{0}, 7});
    list.AssignZeros(n);
    ASSERT_EQ(list.size(), n);
    size_t zeros = 0;
    for (const Wide& w : list) zeros += w.a == 0 && w.b == 0;
    EXPECT_EQ(zeros, n);
  }
}

}  // namespace
}  // namespace xov::tree
