// The item tree: whole names, lists and counters, FindDir's lookup and the
// directories it creates, the search match, and freeing big and deep trees.
#include "tree/item.h"

#include "tree/find.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace xov::tree {
namespace {

std::vector<std::string> SubdirNames(const DirO& d) {
  std::vector<std::string> names;
  for (DirP s = d.DirF(); s; s = s->NextDir()) names.emplace_back(s->Name());
  return names;
}

TEST(Item, KeepsWholeNamesPathsAndDescriptions) {
  RootO root;
  std::string long_name(300, 'n');
  std::string desc60(60, 'd');
  root.AddDir(long_name, desc60);
  DirP d = root.DirL();
  d->AddDir("sub", std::string(54, 'e'));
  d->AddFile(long_name + ".zip", std::string(54, 'f') + "cut", 7);

  EXPECT_EQ(d->Name(), long_name);
  EXPECT_EQ(d->FName(), "/" + long_name);
  EXPECT_EQ(d->Desc(), desc60);
  EXPECT_EQ(d->Mum(), &root);
  EXPECT_EQ(d->DirL()->FName(), "/" + long_name + "/sub");
  EXPECT_EQ(d->DirL()->Desc(), std::string(54, 'e'));
  EXPECT_EQ(d->FileF()->Name(), long_name + ".zip");
  EXPECT_EQ(d->FileF()->Desc(), std::string(54, 'f') + "cut");
  EXPECT_EQ(d->FileF()->Size(), 7);
  EXPECT_EQ(d->FileF()->Mum(), d);

  EXPECT_EQ(root.Name(), "");
  EXPECT_EQ(root.FName(), "");
  EXPECT_EQ(root.Desc(), "Root directory");
  EXPECT_EQ(root.Mum(), nullptr);
}

// A size from 2 GiB up is kept in kilobytes; a negative one, which no
// index gives but the tree may be handed, is not taken for kilobytes.
TEST(Item, SizesKeepTheirBytesOrTheirKilobytes) {
  const struct {
    int64_t given, kept;
  } cases[] = {
      {0, 0},
      {-5, -5},
      {-(int64_t{1} << 21) + 1, -(int64_t{1} << 21) + 1},
      {-(int64_t{1} << 40), -(int64_t{1} << 21) + 1},
      {2147483647, 2147483647},
      {2147483648, 2147483648},
      {4700000000, int64_t{4589844} * 1024},
  };
  RootO root;
  for (const auto& c : cases) {
    root.AddFile("f", "", c.given);
    EXPECT_EQ(root.FileL()->Size(), c.kept) << c.given;
    EXPECT_EQ(FileO("loose", "", c.given, &root).Size(), c.kept) << c.given;
  }
}

TEST(Item, TextOutlivesTheCallersStrings) {
  RootO root;
  {
    std::string name = "readme.txt";
    std::string desc = "About this archive";
    root.AddFile(name, desc, 4120);
    name.assign(name.size(), 'x');
    desc.assign(desc.size(), 'y');
  }
  FileO loose("loose.txt", "made outside a list", -1, &root);
  EXPECT_EQ(root.FileF()->Name(), "readme.txt");
  EXPECT_EQ(root.FileF()->Desc(), "About this archive");
  EXPECT_EQ(loose.Name(), "loose.txt");
  EXPECT_EQ(loose.Desc(), "made outside a list");
  EXPECT_EQ(loose.Mum(), &root);
  EXPECT_EQ(root.FileNr(), 1u);  // constructing is not adding
}

// Texts on both sides of the lengths an entry holds itself (4 KiB names,
// 128 KiB descriptions), in every kind of entry, between ordinary files
// whose runs and searches they must not disturb.
TEST(Item, TextsOfEveryLengthStayWhole) {
  const std::vector<std::pair<size_t, size_t>> lengths = {
      {4094, 131071}, {4095, 0}, {0, 131072}, {5000, 300}, {3, 200000}, {70000, 70000}};
  RootO root;
  std::vector<std::pair<std::string, std::string>> made;
  for (size_t i = 0; i < lengths.size(); ++i) {
    const std::string name(lengths[i].first, static_cast<char>('a' + i));
    const std::string desc(lengths[i].second, static_cast<char>('A' + i));
    root.AddFile("before" + std::to_string(i), "plain", 1);
    root.AddFile(name, desc, static_cast<int32_t>(i));
    root.AddDir(name, desc);
    made.emplace_back(name, desc);
    FileO loose(name, desc, 5, root.DirL());
    EXPECT_EQ(loose.Name(), name) << i;
    EXPECT_EQ(loose.Desc(), desc) << i;
    EXPECT_EQ(loose.Mum(), root.DirL()) << i;
  }
  root.AddFile("after", "plain", 2);
  size_t i = 0;
  for (FileP f = root.FileF(); f; f = f->NextFile()) {
    if (f->Name().starts_with("before") || f->Name() == "after") {
      EXPECT_EQ(f->Desc(), "plain");
      continue;
    }
    ASSERT_LT(i, made.size());
    EXPECT_EQ(f->Name(), made[i].first) << i;
    EXPECT_EQ(f->Desc(), made[i].second) << i;
    EXPECT_EQ(f->Mum(), &root) << i;
    ++i;
  }
  EXPECT_EQ(i, made.size());
  i = 0;
  for (DirP d = root.DirF(); d; d = d->NextDir(), ++i) {
    EXPECT_EQ(d->Name(), made[i].first) << i;
    EXPECT_EQ(d->Desc(), made[i].second) << i;
    EXPECT_EQ(d->FName(), "/" + made[i].first) << i;
  }
  // The whole-tree search sees the ordinary files around the long ones,
  // and the long ones' own text.
  EXPECT_EQ(FindAll(root, "plain").size(), lengths.size() + 1);
  EXPECT_EQ(FindAll(root, std::string(10, 'F')).size(), 2u);  // the file and the directory
}

// Past 255, and past 65535: the counters stay exact and the lists in order.
TEST(Item, ManyEntriesKeepOrderAndExactCounts) {
  RootO root;
  constexpr uint32_t kFiles = 70000;
  constexpr uint32_t kDirs = 300;
  for (uint32_t i = 0; i < kFiles; ++i)
    root.AddFile("f" + std::to_string(i), "", static_cast<int32_t>(i));
  for (uint32_t i = 0; i < kDirs; ++i) root.AddDir("d" + std::to_string(i), "");
  ASSERT_EQ(root.FileNr(), kFiles);
  ASSERT_EQ(root.DirNr(), kDirs);
  uint32_t n = 0;
  for (FileP f = root.FileF(); f; f = f->NextFile(), ++n) {
    ASSERT_EQ(f->Size(), static_cast<int32_t>(n));
    ASSERT_EQ(f->Name(), "f" + std::to_string(n));
    ASSERT_EQ(f->Mum(), &root);
  }
  EXPECT_EQ(n, kFiles);
  EXPECT_EQ(root.FileL()->Size(), static_cast<int32_t>(kFiles - 1));
  EXPECT_EQ(root.FileL()->Next(), nullptr);
  EXPECT_EQ(SubdirNames(root).size(), kDirs);
  EXPECT_EQ(root.DirL()->Name(), "d299");
}

// Files of many directories made in a mixed order: each file still names
// its own directory and each list holds its files in order, however the
// runs of one directory's files break and whatever lies between them.
TEST(Item, FilesOfInterleavedDirectoriesKnowTheirDirectory) {
  RootO root;
  constexpr int kDirs = 37;
  std::vector<DirP> dirs;
  for (int i = 0; i < kDirs; ++i) {
    root.AddDir("d" + std::to_string(i), "");
    dirs.push_back(root.DirL());
  }
  std::vector<std::vector<std::string>> made(kDirs);
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int i = 0; i < 30000; ++i) {
    // Mostly single files, sometimes a long row into one directory.
    const auto k = static_cast<size_t>(next() % kDirs);
    const int row = next() % 10 == 0 ? static_cast<int>(next() % 300) : 1;
    for (int r = 0; r < row; ++r, ++i) {
      made[k].push_back("f" + std::to_string(i));
      dirs[k]->AddFile(made[k].back(), "", i);
    }
    if (i % 5000 == 0) {
      FileO loose("loose", "", 0, dirs[k]);
      EXPECT_EQ(loose.Mum(), dirs[k]);
      EXPECT_EQ(loose.NextFile(), nullptr);
    }
  }
  for (size_t k = 0; k < dirs.size(); ++k) {
    std::vector<std::string> names;
    for (FileP f = dirs[k]->FileF(); f; f = f->NextFile()) {
      ASSERT_EQ(f->Mum(), dirs[k]) << f->Name();
      ASSERT_EQ(static_cast<const ItemO*>(f)->Mum(), dirs[k]) << f->Name();
      names.emplace_back(f->Name());
    }
    EXPECT_EQ(names, made[k]) << "directory " << k;
    EXPECT_EQ(dirs[k]->FileNr(), made[k].size());
  }
}

// Directories of two trees made in turn, over many segments of their
// arenas and with texts on both sides of what fits behind an entry: each
// finds its own tree's storage, for its files, its lookups and its own
// subdirectories.
TEST(Item, DirectoriesOfTwoTreesEachFindTheirOwnStorage) {
  RootO trees[2];
  std::vector<DirP> made[2];
  for (int i = 0; i < 4000; ++i) {
    const size_t len = i % 50 == 0 ? 1000 + static_cast<size_t>(i) % 60 : 1 + i % 90;
    for (int t = 0; t < 2; ++t) {
      std::string name(len, static_cast<char>('a' + t));
      name += std::to_string(i);
      trees[t].AddDir(name, "d");
      made[t].push_back(trees[t].DirL());
      made[t].back()->AddFile("f" + name, "", i);
    }
  }
  for (int t = 0; t < 2; ++t) {
    ASSERT_EQ(SubdirNames(trees[t]).size(), made[t].size());
    for (size_t i = 0; i < made[t].size(); ++i) {
      DirP d = made[t][i];
      ASSERT_EQ(&d->Storage(), &trees[t].Storage()) << t << " " << i;
      ASSERT_EQ(LookupDir(trees[t], d->Name()), d) << t << " " << i;
      ASSERT_NE(d->FileF(), nullptr);
      EXPECT_EQ(d->FileF()->Name(), "f" + std::string(d->Name()));
      EXPECT_EQ(d->FileF()->Mum(), d);
      DirP sub = trees[t].FindDir(std::string(d->Name()) + "/sub");
      EXPECT_EQ(sub->Mum(), d);
      EXPECT_EQ(d->SubDir("sub"), sub);
      EXPECT_EQ(sub->FName(), "/" + std::string(d->Name()) + "/sub");
    }
  }
}

TEST(Item, EmptyListsAreNull) {
  RootO root;
  EXPECT_EQ(root.FileF(), nullptr);
  EXPECT_EQ(root.FileL(), nullptr);
  EXPECT_EQ(root.DirF(), nullptr);
  EXPECT_EQ(root.DirL(), nullptr);
  root.AddDir("only", "");
  EXPECT_EQ(root.DirF(), root.DirL());
  EXPECT_EQ(root.FileF(), nullptr);
}

class FindDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.AddDir("alpha", "A");
    root.AddDir("beta", "B");
    root.AddDir("gamma", "G");
    root.AddDir("beta", "second beta");
    alpha = root.DirF();
    beta = alpha->NextDir();
    beta->AddDir("x", "X");
  }
  RootO root;
  DirP alpha = nullptr;
  DirP beta = nullptr;
};

TEST_F(FindDirTest, FindsExistingDirectories) {
  struct Case {
    const char* path;
    const char* fname;
  } cases[] = {
      {"beta", "/beta"},  {"beta/x", "/beta/x"},  {"alpha", "/alpha"},    {"alpha/", "/alpha"},
      {"/beta", "/beta"}, {"beta//x", "/beta/x"}, {"beta/x/", "/beta/x"}, {"", ""},
  };
  for (const Case& c : cases) {
    DirP d = root.FindDir(c.path);
    ASSERT_NE(d, nullptr) << c.path;
    EXPECT_EQ(d->FName(), c.fname) << c.path;
  }
  EXPECT_EQ(root.FindDir(""), &root);
  EXPECT_EQ(root.FindDir("beta")->Desc(), "B");  // of two equal names the first wins
  EXPECT_EQ(root.DirNr(), 4u);                   // nothing was created
}

TEST_F(FindDirTest, CreatesEachMissingDirectoryOnThePath) {
  DirP d = root.FindDir("delta/new/deep");
  EXPECT_EQ(d->FName(), "/delta/new/deep");
  EXPECT_EQ(d->Desc(), "");
  EXPECT_EQ(d->DirNr(), 0u);
  EXPECT_EQ(root.DirNr(), 5u);
  EXPECT_EQ(root.DirL()->Name(), "delta");
  EXPECT_EQ(root.FindDir("delta/new/deep"), d);  // found again, not made twice
  EXPECT_EQ(root.DirNr(), 5u);

  // A directory without subdirectories gets one.
  DirP x = root.FindDir("beta/x/y");
  EXPECT_EQ(x->FName(), "/beta/x/y");
  EXPECT_EQ(beta->DirF()->DirNr(), 1u);
}

TEST_F(FindDirTest, ComparesNamesExactly) {
  DirP upper = root.FindDir("BETA");
  EXPECT_NE(upper, beta);
  EXPECT_EQ(upper->FName(), "/BETA");
  std::string long_seg(40, 's');
  DirP longer = root.FindDir(long_seg);
  EXPECT_EQ(longer->Name(), long_seg);
  EXPECT_EQ(root.FindDir(long_seg), longer);
  EXPECT_NE(root.FindDir(long_seg.substr(0, 32)), longer);
  EXPECT_EQ(SubdirNames(root), (std::vector<std::string>{"alpha", "beta", "gamma", "beta", "BETA",
                                                         long_seg, long_seg.substr(0, 32)}));
}

TEST(IsInStr, FoldsOnlyAToZ) {
  struct Case {
    std::string sub;
    std::string text;
    bool found;
  } cases[] = {
      {"", "", true},
      {"", "text", false},
      {"a", "", false},
      {"zip", "PKZIP archiver", true},
      {"ZIP", "pkzip archiver", true},
      {"Arc", "xARCx", true},
      {"archive", "archiv", false},  // one character longer than the text
      {"archive", "archive", true},  // exactly the text
      {"ve", "archive", true},       // at the very end
      {"aa", "a", false},
      {"\xe9t\xe9", "\xc9T\xc9", false},  // accented letters compare exactly
      {"\xe9T", "\xe9t\xe9", true},
      {"[", "{", false},  // the code above z is not folded onto the one above Z
      {"@", "`", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsInStr(c.sub, c.text), c.found) << c.sub << " in " << c.text;
}

// The plain definition: every start position, every byte folded a-z only.
bool PlainIsInStr(std::string_view sub, std::string_view text) {
  auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  if (text.empty()) return sub.empty();
  if (sub.empty() || sub.size() > text.size()) return false;
  for (size_t p = 0; p + sub.size() <= text.size(); ++p) {
    size_t k = 0;
    while (k < sub.size() && up(text[p + k]) == up(sub[k])) ++k;
    if (k == sub.size()) return true;
  }
  return false;
}

// The fast search scans 16 start positions at a time: matches on either side
// of every window edge, at the text's very end, in texts shorter than a
// window, and bytes whose OR with 0x20 looks like a letter must all agree
// with the plain definition.
TEST(IsInStr, AgreesWithThePlainDefinitionAcrossWindowEdges) {
  const std::string alphabet = "aAbBzZ@`[{\x01\x80\xc1\xe1 /.";
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  int found = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text(next() % 70, ' ');
    for (char& c : text) c = alphabet[next() % alphabet.size()];
    std::string sub;
    if (!text.empty() && next() % 2) {
      size_t len = 1 + next() % std::min<size_t>(text.size(), 20);
      sub = text.substr(next() % (text.size() - len + 1), len);
      for (char& c : sub)
        if (next() % 2 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
    } else {
      sub.resize(next() % 5);
      for (char& c : sub) c = alphabet[next() % alphabet.size()];
    }
    bool expected = PlainIsInStr(sub, text);
    found += expected;
    ASSERT_EQ(IsInStr(sub, text), expected) << "\"" << sub << "\" in \"" << text << "\"";
  }
  EXPECT_GT(found, 5000) << "the cases must include many matches";
  // A match that begins in the last start position of each text length.
  for (size_t len = 1; len < 50; ++len) {
    std::string text(len, '.');
    text.back() = 'Q';
    EXPECT_TRUE(IsInStr("q", text)) << len;
    EXPECT_TRUE(IsInStr(text.substr(len > 2 ? len - 3 : 0), text)) << len;
    EXPECT_FALSE(IsInStr("qq", text)) << len;
  }
}

TEST(Item, MatchesLooksAtDescriptionThenName) {
  RootO root;
  root.AddFile("pkzip.exe", "Archiver", 1);
  root.AddFile("", "nameless", 2);
  root.AddFile("empty.txt", "", 3);
  FileP pk = root.FileF();
  EXPECT_TRUE(pk->Matches("ARCH"));
  EXPECT_TRUE(pk->Matches("zip"));
  EXPECT_FALSE(pk->Matches("gzip"));
  // The empty search string matches exactly the entries with an empty field.
  EXPECT_FALSE(pk->Matches(""));
  EXPECT_TRUE(pk->NextFile()->Matches(""));
  EXPECT_TRUE(root.FileL()->Matches(""));
}

TEST(Item, DoneEmptiesTheRootWhichCanBeFilledAgain) {
  RootO root;
  root.AddDir("docs", "Docs");
  root.FindDir("docs")->AddFile("a", "b", 1);
  root.Done();
  EXPECT_EQ(root.FileNr() + root.DirNr(), 0u);
  EXPECT_EQ(root.DirF(), nullptr);
  EXPECT_EQ(root.Desc(), "Root directory");
  root.AddFile("again", "d", 2);
  EXPECT_EQ(root.FileF()->Name(), "again");
  EXPECT_EQ(root.FileNr(), 1u);
}

// Freeing a tree must not walk it level by level: on a thread with a small
// stack, a per-level recursion through 5,000 levels would overflow.
TEST(Item, FreesAVeryDeepTreeOnASmallStack) {
  auto root = std::make_unique<RootO>();
  DirP d = root.get();
  constexpr int kDepth = 5000;
  for (int i = 0; i < kDepth; ++i) {
    d->AddDir("d", "");
    d->AddFile("f", "", i);
    d = d->DirL();
  }
  EXPECT_EQ(d->FName().size(), 2u * kDepth);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t thread;
  auto free_tree = [](void* p) -> void* {
    static_cast<std::unique_ptr<RootO>*>(p)->reset();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, free_tree, &root), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(root, nullptr);
}

}  // namespace
}  // namespace xov::tree
