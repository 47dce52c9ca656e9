// Whole-tree search and lookups without side effects.
#include "tree/find.h"

#include <utility>

namespace xov::tree {

std::vector<ItemP> FindAll(const DirO& root, std::string_view s) {
  // Depth first, each directory's subdirectories before its files, as an
  // index written from the top of the archive down lists them.
  std::vector<ItemP> found;
  std::vector<const DirO*> stack{&root};
  while (!stack.empty()) {
    const DirO* d = stack.back();
    stack.pop_back();
    for (DirP sub = d->DirF(); sub; sub = sub->NextDir())
      if (sub->Matches(s)) found.push_back(sub);
    for (FileP f = d->FileF(); f; f = f->NextFile())
      if (f->Matches(s)) found.push_back(f);
    std::vector<const DirO*> subs;
    for (DirP sub = d->DirF(); sub; sub = sub->NextDir()) subs.push_back(sub);
    stack.insert(stack.end(), subs.rbegin(), subs.rend());
  }
  return found;
}

const DirO* LookupDir(const DirO& from, std::string_view path) {
  const DirO* here = &from;
  while (here && !path.empty()) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (head.empty()) continue;
    const DirO* found = here->DirF();
    while (found && found->Name() != head) found = found->NextDir();
    here = found;
  }
  return here;
}

const FileO* FileNamed(const DirO& dir, std::string_view name) {
  for (const FileO* f = dir.FileF(); f; f = f->NextFile())
    if (f->Name() == name) return f;
  return nullptr;
}

}  // namespace xov::tree
