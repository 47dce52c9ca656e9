// Parts built apart and moved into a tree: the moved directories join the
// lists they are moved to behind what those hold, in order, among
// directories the tree makes itself meanwhile, and once the part is given
// to the tree they are the tree's in every way (storage, lookups, search).
#include "tree/part.h"

#include "tree/find.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace xov::tree {
namespace {

std::vector<std::string> SubdirNames(const DirO& d) {
  std::vector<std::string> names;
  for (DirP s = d.DirF(); s; s = s->NextDir()) {
    EXPECT_EQ(s->Mum(), &d) << s->Name();
    names.emplace_back(s->Name());
  }
  return names;
}

TEST(Part, MovedDirectoriesJoinTheirListsInOrderAndBecomeTheTrees) {
  RootO root;
  root.AddDir("x", "");
  root.AddDir("y", "");
  DirP x = root.DirF(), y = root.DirL();
  x->AddDir("a", "made in the tree");

  auto pool = std::make_shared<BlockPool>(1 << 20);
  Part part(pool);
  // Block 0: many directories, over several segments of the part's arena.
  for (int i = 0; i < 1000; ++i) part.Block()->AddDir("p" + std::to_string(i), "");
  part.Block()->AddFile("f0", "", 1);
  part.EndBlock();
  part.Block()->AddDir("q", "");
  part.EndBlock();
  part.Block()->AddFile("f2", "", 3);
  part.EndBlock();
  Part::MakeRoom(root, part.Holds());

  part.MoveBlock(0, x);
  x->AddDir("b", "made in the tree between moves");
  part.MoveBlock(1, x);
  part.MoveBlock(2, y);
  part.GiveTo(root);

  std::vector<std::string> want = {"a"};
  for (int i = 0; i < 1000; ++i) want.push_back("p" + std::to_string(i));
  want.insert(want.end(), {"b", "q"});
  EXPECT_EQ(SubdirNames(*x), want);
  EXPECT_EQ(x->DirNr(), want.size());
  EXPECT_EQ(x->DirL()->Name(), "q");
  EXPECT_EQ(SubdirNames(*y), std::vector<std::string>{});
  EXPECT_EQ(SubdirNames(root), (std::vector<std::string>{"x", "y"}));
  ASSERT_NE(y->FileF(), nullptr);
  EXPECT_EQ(y->FileF()->Name(), "f2");

  // Moved directories find the tree's storage, and the tree finds them.
  for (const std::string& name : want) {
    DirP d = x->SubDir(name);
    ASSERT_NE(d, nullptr) << name;
    EXPECT_EQ(&d->Storage(), &root.Storage()) << name;
    EXPECT_EQ(root.FindDir("x/" + name), d) << name;
    d->AddFile("in_" + name, "", 5);
    ASSERT_NE(d->FileF(), nullptr) << name;
    EXPECT_EQ(d->FileF()->Mum(), d) << name;
  }
  EXPECT_EQ(root.FindDir("x/p999/new")->FName(), "/x/p999/new");
  // The search slots the moved directories in where they were moved.
  const std::vector<ItemP> found = FindAll(root, "p99");
  ASSERT_EQ(found.size(), 22u);  // p99, p990-p999, and the file in each
  EXPECT_EQ(found.front()->Name(), "p99");
}

}  // namespace
}  // namespace xov::tree
