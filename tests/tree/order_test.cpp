// Each order of a directory's entries on a fixture with ties, and the cycle
// of orders.
#include "tree/order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace xov::tree {
namespace {

// With this day "Jan 12 13:45" is in 2020 and "Dec 30 10:00" in 2019, which the expected date
// order relies on.
const ListingToday Today{2020, 3, 15};

std::vector<std::string> Names(const std::vector<ItemP>& items) {
  std::vector<std::string> names;
  for (ItemP i : items) names.emplace_back(i->Name());
  return names;
}

TEST(EntryOrder, EachOrderOnAFixtureWithTies) {
  // The order of these calls is the index order, which also settles ties in size and date.
  RootO root;
  // Directories with listing dates, names equal but for case.
  root.AddDir("zeta", "Jan 12  2019");
  root.AddDir("alpha", "Jan 12 13:45");
  // The same day as zeta, so by date it stays behind zeta. By name it comes before alpha, because
  // names equal but for case go by their bytes and capitals are lower.
  root.AddDir("Alpha", "Jan 12  2019");
  root.AddDir("beta", "no date here");
  // Files: equal sizes, names equal but for case, equal dates, long names
  // alike in their first eight bytes.
  root.AddFile("b.txt", "2019-01-12 13:45", 100);
  root.AddFile("longname_2.zip", "Dec 30 10:00", 300);
  root.AddFile("B.TXT", "", 50);
  // Ties with b.txt by date, the link target not counting, and with longname_2.zip by size; both
  // were added earlier and stay ahead.
  root.AddFile("A.txt", "2019-01-12 13:45 -> b.txt", 300);
  root.AddFile("c", "Mar 15 09:00", 100);
  // The same minute as c in another form, so c stays first by date. By name '1' sorts before '2',
  // so 10 precedes 2.
  root.AddFile("longname_10.zip", "2020-03-15 09:00", 2000000000);
  root.AddFile("a.txt", "1999-12-31", -5);
  // Directories come before files in each order, and by size they keep their index order.
  const struct {
    EntryOrder order;
    std::vector<std::string> names;
  } cases[] = {
      {EntryOrder::Index,
       {"zeta", "alpha", "Alpha", "beta", "b.txt", "longname_2.zip", "B.TXT", "A.txt", "c",
        "longname_10.zip", "a.txt"}},
      {EntryOrder::Name,
       {"Alpha", "alpha", "beta", "zeta", "A.txt", "a.txt", "B.TXT", "b.txt", "c",
        "longname_10.zip", "longname_2.zip"}},
      {EntryOrder::Size,
       {"zeta", "alpha", "Alpha", "beta", "longname_10.zip", "longname_2.zip", "A.txt", "b.txt",
        "c", "B.TXT", "a.txt"}},
      {EntryOrder::Date,
       {"alpha", "zeta", "Alpha", "beta", "c", "longname_10.zip", "longname_2.zip", "b.txt",
        "A.txt", "a.txt", "B.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(OrderName(c.order)));
    EXPECT_EQ(Names(EntriesInOrder(root, c.order, Today)), c.names);
  }
}

// A directory big enough for the sort's threads and its split by key,
// against a plain stable sort by the same rules.
TEST(EntryOrder, ABigDirectoryGivesWhatAPlainSortGives) {
  RootO root;
  std::mt19937 rng(7);
  const char* stems[] = {"readme", "README", "prog", "a", "verylongcommonprefix_"};
  for (int i = 0; i < 70000; ++i) {
    // At most 25,000 different names for 70,000 files, so many are exact duplicates and only their
    // index order can separate them.
    std::string name = stems[rng() % 5] + std::to_string(rng() % 5000);
    std::string date = rng() % 10 == 0 ? "no date"
                                       : "2019-0" + std::to_string(rng() % 9 + 1) + "-1" +
                                             std::to_string(rng() % 10);
    root.AddFile(name, date, static_cast<int32_t>(rng() % 3000) - 10);
  }
  std::vector<ItemP> index = EntriesInOrder(root, EntryOrder::Index, Today);
  auto folded = [](std::string_view s) {
    std::string f(s);
    for (char& c : f)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return f;
  };
  auto date = [](ItemP e) {
    std::optional<int64_t> k = ListingDateKey(e->Desc(), Today);
    // Entries without a date get -1 and so go behind the dated ones when the newest come first.
    return k ? *k : -1;
  };
  const struct {
    EntryOrder order;
    std::function<bool(ItemP, ItemP)> before;
  } cases[] = {
      {EntryOrder::Name,
       [&](ItemP a, ItemP b) {
         const std::string fa = folded(a->Name()), fb = folded(b->Name());
         // README5 and readme5 fold alike, so their own bytes decide and README5 goes first.
         return fa != fb ? fa < fb : a->Name() < b->Name();
       }},
      {EntryOrder::Size,
       [](ItemP a, ItemP b) {
         return static_cast<FileO*>(a)->Size() > static_cast<FileO*>(b)->Size();
       }},
      {EntryOrder::Date, [&](ItemP a, ItemP b) { return date(a) > date(b); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(OrderName(c.order)));
    // Each case starts from the index order again, as the stable sort leaves ties in the order it
    // was given.
    std::vector<ItemP> want = index;
    std::stable_sort(want.begin(), want.end(), c.before);
    // This compares the entries' pointers, so two files of the same name in swapped places still
    // fail.
    EXPECT_TRUE(EntriesInOrder(root, c.order, Today) == want);
  }
}

TEST(EntryOrder, CyclesThroughTheDateOnlyForListings) {
  std::vector<EntryOrder> seen;
  EntryOrder o = EntryOrder::Index;
  // The order is advanced before it is stored, so the starting Index is not in the list.
  for (int i = 0; i < 4; ++i) seen.push_back(o = NextOrder(o, false));
  EXPECT_EQ(seen, (std::vector<EntryOrder>{EntryOrder::Name, EntryOrder::Size, EntryOrder::Index,
                                           EntryOrder::Name}));
  seen.clear();
  // Goes on from Name, where the first loop ended, so Size comes first and Date follows it.
  for (int i = 0; i < 4; ++i) seen.push_back(o = NextOrder(o, true));
  EXPECT_EQ(seen, (std::vector<EntryOrder>{EntryOrder::Size, EntryOrder::Date, EntryOrder::Index,
                                           EntryOrder::Name}));
}

}  // namespace
}  // namespace xov::tree
