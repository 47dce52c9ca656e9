// A list view's entries in index order, walked in the tree's lists: every
// place gives what the whole list built up front gives, in any order of
// looks (back, forth, far jumps across the marks), and Find gives each
// entry's place.
#include "browser/entry_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xov::browser {
namespace {

using tree::DirP;
using tree::FileO;
using tree::FileP;
using tree::ItemP;

// The list a directory view shows, built up front: subdirectories, then files.
std::vector<ItemP> Built(const tree::DirO& d) {
  std::vector<ItemP> items;
  for (DirP s = d.DirF(); s; s = s->NextDir()) items.push_back(s);
  for (FileP f = d.FileF(); f; f = f->NextFile()) items.push_back(f);
  return items;
}

// `dirs` subdirectories and `files` files in `into`, the files made in
// turns with another directory's (and one file outside any list), so that
// they lie in many runs.
void Fill(tree::RootO& root, int dirs, int files) {
  DirP into = root.FindDir("big");
  DirP other = root.FindDir("other");
  for (int i = 0; i < dirs; ++i) into->AddDir("d" + std::to_string(i), "");
  for (int i = 0; i < files; ++i) {
    (i / 70 % 3 == 2 ? other : into)->AddFile("f" + std::to_string(i), "", i);
    if (i == files / 2) FileO loose("loose", "", 0, into);
  }
}

TEST(EntryList, EveryLookAgreesWithTheListBuiltUpFront) {
  struct Case {
    const char* what;
    int dirs, files;
  } cases[] = {
      {"directories and files over many marks", 300, 5000},
      {"files only", 0, 1500},
      {"directories only", 600, 0},
      {"one entry", 0, 1},
      {"the last directory on a mark", 256, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree::RootO root;
    Fill(root, c.dirs, c.files);
    const tree::DirO& big = *root.FindDir("big");
    const std::vector<ItemP> want = Built(big);
    const auto n = static_cast<int64_t>(want.size());
    EntryList list(big);
    ASSERT_EQ(list.Size(), n);
    // Far first (the walk passes every mark), then back, then at random.
    std::vector<int64_t> looks = {n - 1, 0, n / 2, n / 2 - 1, n - 1, n - 2, 1, 0};
    uint32_t seed = 7;
    for (int i = 0; i < 2000; ++i) {
      seed = seed * 1103515245u + 12345u;
      looks.push_back((seed >> 8) % n);
    }
    for (int64_t at : looks) {
      if (at < 0 || at >= n) continue;
      ASSERT_EQ(list[at], want[static_cast<size_t>(at)]) << at;
    }
    // Find from a fresh list too, where no mark is made yet.
    EntryList fresh(big);
    for (int64_t at = n - 1; at >= 0; at -= 1 + at / 64)
      ASSERT_EQ(fresh.Find(want[static_cast<size_t>(at)]), at);
    for (int64_t at = 0; at < n; ++at) ASSERT_EQ(list.Find(want[static_cast<size_t>(at)]), at);
  }
}

TEST(EntryList, FindGivesTheSizeForWhatTheListDoesNotHold) {
  tree::RootO root;
  Fill(root, 3, 400);
  DirP big = root.FindDir("big");
  EntryList list(*big);
  FileO loose("loose", "", 0, big);
  EXPECT_EQ(list.Find(root.FindDir("other")->FileF()), list.Size());
  EXPECT_EQ(list.Find(root.FindDir("other")), list.Size()) << "the root's, not big's";
  EXPECT_EQ(list.Find(&loose), list.Size()) << "made for big, in no list";
  EXPECT_EQ(list.Find(nullptr), list.Size());
}

TEST(EntryList, AVectorIsItsOwnOrder) {
  tree::RootO root;
  Fill(root, 2, 10);
  std::vector<ItemP> some = Built(*root.FindDir("big"));
  std::vector<ItemP> turned(some.rbegin(), some.rend());
  EntryList list(turned);
  EXPECT_EQ(list.Owner(), nullptr);
  ASSERT_EQ(list.Size(), 12);
  EXPECT_EQ(list[0], some.back());
  EXPECT_EQ(list.Find(some.front()), 11);
  EXPECT_EQ(list.Find(root.FindDir("other")), 12);
  list.Clear();
  EXPECT_EQ(list.Size(), 0);
}

}  // namespace
}  // namespace xov::browser
