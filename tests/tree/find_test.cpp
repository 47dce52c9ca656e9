// Searches over the tree: the whole-tree FindAll in index order, the list
// search over packed text against the plain entry-by-entry definition, and
// the lookups that create nothing.
#include "tree/find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree/search.h"

namespace xov::tree {
namespace {

std::vector<std::string> Names(const std::vector<ItemP>& items) {
  std::vector<std::string> names;
  for (ItemP i : items) names.emplace_back(i->Name());
  return names;
}

// The list a directory view shows: subdirectories, then files.
std::vector<ItemP> List(const DirO& d) {
  std::vector<ItemP> items;
  for (DirP s = d.DirF(); s; s = s->NextDir()) items.push_back(s);
  for (FileP f = d.FileF(); f; f = f->NextFile()) items.push_back(f);
  return items;
}

// The list search by its definition: entry by entry, wrapping round.
int64_t PlainNext(const std::vector<ItemP>& items, int64_t cur, std::string_view s) {
  const int64_t count = static_cast<int64_t>(items.size());
  for (int64_t at = (cur + 1) % count; at != cur; at = (at + 1) % count)
    if (items[static_cast<size_t>(at)]->Matches(s)) return at;
  return cur;
}

// Blocks as an index gives them: out of pre-order, one directory twice,
// and directories made by a header that names them before any block does.
class FindAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.AddFile("zip1.zip", "root file", 1);
    root.AddDir("docs", "Docs with zip");
    root.AddDir("tools", "Tools");
    root.AddFile("readme", "about zip", 2);
    DirP tools = root.FindDir("tools");
    tools->AddFile("pkzip.exe", "Archiver", 3);
    DirP deep = root.FindDir("tools/new/zipped");  // made here, by the header
    deep->AddFile("a", "in ZIP form", 4);
    DirP docs = root.FindDir("docs");
    docs->AddFile("guide", "zip guide", 5);
    tools->AddFile("unzip.exe", "", 6);  // the tools block again, later
    root.AddFile("late", "no match", 7);
  }
  RootO root;
};

TEST_F(FindAllTest, GivesEveryMatchInTheOrderItWasMade) {
  EXPECT_EQ(Names(FindAll(root, "zip")),
            (std::vector<std::string>{"zip1.zip", "docs", "readme", "pkzip.exe", "zipped", "a",
                                      "guide", "unzip.exe"}));
  EXPECT_EQ(Names(FindAll(root, "ZIPPED")), (std::vector<std::string>{"zipped"}));
  EXPECT_TRUE(FindAll(root, "tetris").empty());
  // The empty string matches the entries with an empty name or description:
  // the directories a header made have no description.
  EXPECT_EQ(Names(FindAll(root, "")), (std::vector<std::string>{"new", "zipped", "unzip.exe"}));
}

TEST_F(FindAllTest, BelowASubdirectoryKeepsOnlyItsEntries) {
  const DirO* tools = LookupDir(root, "tools");
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(Names(FindAll(*tools, "zip")),
            (std::vector<std::string>{"pkzip.exe", "zipped", "a", "unzip.exe"}));
}

TEST_F(FindAllTest, LookupsCreateNothing) {
  EXPECT_EQ(LookupDir(root, "tools/new/zipped"), root.FindDir("tools/new/zipped"));
  EXPECT_EQ(LookupDir(root, "/tools//new/"), root.FindDir("tools/new"));
  EXPECT_EQ(LookupDir(root, ""), &root);
  EXPECT_EQ(LookupDir(root, "tools/old"), nullptr);
  EXPECT_EQ(LookupDir(root, "TOOLS"), nullptr);
  EXPECT_EQ(root.FindDir("tools")->DirNr(), 1u);
  const DirO* tools = LookupDir(root, "tools");
  ASSERT_NE(FileNamed(*tools, "unzip.exe"), nullptr);
  EXPECT_EQ(FileNamed(*tools, "unzip.exe")->Size(), 6);
  EXPECT_EQ(FileNamed(*tools, "UNZIP.EXE"), nullptr);
  EXPECT_EQ(FileNamed(root, "pkzip.exe"), nullptr);
}

// Files that lie in several runs (a directory filled in turns with another,
// a file made outside any list in between, arena blocks filled up): the
// list, FindAll and the packed list search all agree with the plain walk.
TEST(PackedSearch, AgreesWithThePlainSearchAcrossRuns) {
  RootO root;
  root.AddDir("a", "dir one");
  root.AddDir("b", "dir two");
  DirP a = root.FindDir("a");
  DirP b = root.FindDir("b");
  uint32_t seed = 99;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  const char* words[] = {"zip", "Arc", "needle", "tool", "", "x", "ZIPPER", "demo"};
  std::vector<std::string> made_a;
  for (int i = 0; i < 6000; ++i) {
    std::string name = std::string(words[next() % 8]) + std::to_string(i);
    std::string desc = std::string(words[next() % 8]) + " " + words[next() % 8];
    DirP to = (i / 50) % 3 == 2 ? b : a;
    to->AddFile(name, desc, i);
    if (to == a) made_a.push_back(name);
    if (i == 3000) FileO loose("loose", "zip loose", 0, a);
  }
  std::vector<ItemP> list = List(*a);
  ASSERT_EQ(list.size(), a->FileNr());
  std::vector<std::string> names;
  for (FileP f = a->FileF(); f; f = f->NextFile()) names.emplace_back(f->Name());
  EXPECT_EQ(names, made_a);
  EXPECT_EQ(a->FileL()->NextFile(), nullptr);

  for (std::string_view s : {"zip", "NEEDLE", "e", "r2", "absent", "x5", "zip loose"}) {
    for (int64_t cur : {int64_t{0}, int64_t{1}, int64_t{17}, int64_t{2000},
                        static_cast<int64_t>(list.size()) - 1})
      EXPECT_EQ(NextMatch(list, cur, s), PlainNext(list, cur, s)) << s << " after " << cur;
    std::vector<ItemP> plain;
    for (DirP d : {a, b})
      for (FileP f = d->FileF(); f; f = f->NextFile())
        if (f->Matches(s)) plain.push_back(f);
    std::vector<ItemP> all = FindAll(root, s);
    EXPECT_EQ(all.size(), plain.size() + (std::string_view("dir one").find(s) != s.npos));
  }
}

// The search over a directory itself, with no list of its entries made:
// subdirectories first, then files in several runs, from any place.
TEST(PackedSearch, TheDirectoryFormAgreesWithThePlainSearch) {
  RootO root;
  DirP d = root.FindDir("d");
  DirP other = root.FindDir("other");
  for (const char* sub : {"zipdir", "plain", "needles"}) d->AddDir(sub, "");
  d->FindDir("plain")->AddFile("zip", "", 1);  // below, not in the list
  for (int i = 0; i < 3000; ++i)
    (i / 40 % 4 == 3 ? other : d)
        ->AddFile((i % 7 ? "f" : "zip") + std::to_string(i), i % 11 ? "" : "needle", i);
  const std::vector<ItemP> list = List(*d);
  const auto last = static_cast<int64_t>(list.size()) - 1;
  for (std::string_view s : {"zip", "NEEDLE", "dir", "f29", "absent", "zip2996"})
    for (int64_t cur : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{700}, last})
      EXPECT_EQ(NextMatch(*d, cur, s), PlainNext(list, cur, s)) << s << " after " << cur;
}

TEST(PackedSearch, AnyOtherListIsSearchedEntryByEntry) {
  RootO root;
  root.AddDir("sub", "zip dir");
  for (int i = 0; i < 40; ++i) root.AddFile("f" + std::to_string(i), i % 9 ? "" : "zip", i);
  std::vector<ItemP> list = List(root);
  EXPECT_EQ(NextMatch(list, 0, "zip"), 1);
  EXPECT_EQ(NextMatch(list, 1, "zip"), 10);
  EXPECT_EQ(NextMatch(list, 37, "zip"), 0);  // wraps to the directory
  EXPECT_EQ(NextMatch(list, 5, "absent"), 5);
  // A list of results: some of the entries, in another order.
  std::vector<ItemP> results = {list[19], list[1], list[0], list[10]};
  EXPECT_EQ(NextMatch(results, 0, "zip"), 1);
  EXPECT_EQ(NextMatch(results, 3, "zip"), 0);
  EXPECT_EQ(NextMatch(results, 3, "dir"), 2);
  EXPECT_EQ(NextMatch(std::vector<ItemP>{list[3]}, 0, "zip"), 0);
}

}  // namespace
}  // namespace xov::tree
