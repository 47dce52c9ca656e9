// Whole-tree search and lookups without side effects. The search scans the
// tree's packed text run by run, in the order the files were made, and
// slots each matching directory in where it was made.
#include "tree/find.h"

#include <optional>
#include <utility>

#include "tree/text_scan.h"

namespace xov::tree {

namespace {

// Whether `d` lies below `top`.
bool IsBelow(const DirO* d, const DirO* top) {
  for (; d; d = d->Mum())
    if (d == top) return true;
  return false;
}

}  // namespace

std::vector<ItemP> FindAll(const DirO& root, std::string_view s, bool utf8) {
  std::vector<ItemP> found;
  const Store& st = root.Storage();
  // A search below a subdirectory looks at the whole tree and keeps what
  // lies below it: the order stays the index's.
  const bool whole = root.Mum() == nullptr;
  auto keep = [&](ItemP item, const DirO* mum) {
    if (whole || IsBelow(mum, &root)) found.push_back(item);
  };
  size_t next_dir = 0;
  std::optional<TextFinder> finder;
  if (!s.empty()) finder.emplace(s, utf8);
  auto matches = [&](const ItemO& item) {
    return finder ? finder->Matches(item) : item.Matches(s);
  };
  // The directories made before file number `index`, in the order made.
  auto dirs_before = [&](uint64_t index) {
    for (; next_dir < st.dirs.size() && st.dirs[next_dir]->FilesBefore() <= index; ++next_dir)
      if (matches(*st.dirs[next_dir])) keep(st.dirs[next_dir], st.dirs[next_dir]->Mum());
  };
  if (s.empty()) {
    // No bytes to scan for: every file is tested (the empty string matches
    // a file whose name or description is empty).
    for (const TextRun& run : st.runs)
      for (size_t i = 0; i < run.count; ++i) {
        dirs_before(run.first_index + i);
        if (run.At(i)->Matches(s)) keep(run.At(i), run.dir);
      }
  } else {
    for (const TextRun& run : st.runs)
      for (size_t i = 0; (i = FirstMatchInRun(run, i, run.count, *finder)) < run.count; ++i) {
        dirs_before(run.first_index + i);
        keep(run.At(i), run.dir);
      }
  }
  dirs_before(UINT64_MAX);
  return found;
}

const DirO* LookupDir(const DirO& from, std::string_view path) {
  const DirO* here = &from;
  while (here && !path.empty()) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (head.empty()) continue;
    here = here->SubDir(head);
  }
  return here;
}

const FileO* FileNamed(const DirO& dir, std::string_view name) {
  for (const FileO* f = dir.FileF(); f; f = f->NextFile())
    if (f->Name() == name) return f;
  return nullptr;
}

std::string PathOf(std::string_view base_dir, const FileO& f) {
  std::string path(base_dir);
  if (const DirP d = f.Mum()) path += d->FName();
  path += '/';
  path += f.Name();
  return path;
}

}  // namespace xov::tree
