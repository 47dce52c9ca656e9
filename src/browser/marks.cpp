// The set of marked files, and the mapping of listed paths onto the tree.
#include "browser/marks.h"

#include <unordered_map>

#include "browser/session.h"
#include "tree/find.h"

namespace xov::browser {

namespace {

// The directory and the file name a listed path gives below `base_dir`, or
// no directory when it names none of this tree.
struct Place {
  const tree::DirO* dir = nullptr;
  std::string_view name;
};

Place PlaceOf(const tree::DirO& root, std::string_view path, std::string_view base_dir) {
  if (!path.starts_with(base_dir)) return {};
  path.remove_prefix(base_dir.size());
  // An entry line puts a slash after the base directory, so "/pubx/..."
  // is no path under "/pub".
  if (!path.starts_with('/')) return {};
  const size_t slash = path.rfind('/');
  return {tree::LookupDir(root, path.substr(0, slash)), path.substr(slash + 1)};
}

}  // namespace

void MarkPicked(const tree::FileO& f) {
  Browser.Marked.insert(&f);
}

void Unmark(const tree::FileO& f) {
  Browser.Marked.erase(&f);
}

const tree::FileO* FileAtPath(const tree::DirO& root, std::string_view path,
                              std::string_view base_dir) {
  const Place p = PlaceOf(root, path, base_dir);
  return p.dir == nullptr ? nullptr : tree::FileNamed(*p.dir, p.name);
}

bool IsMarked(const tree::FileO& f) {
  const auto& marked = Browser.Marked;
  return !marked.empty() && marked.contains(&f);
}

std::vector<const tree::FileO*> FilesAtPaths(const tree::DirO& root,
                                             std::span<const std::string> paths,
                                             std::string_view base_dir) {
  std::vector<const tree::FileO*> files(paths.size(), nullptr);
  // The names wanted in each directory, with the places of the paths that
  // want them, so that a directory's files are walked once however many of
  // them the paths name: a long FILES.GET over a directory of a million
  // files stays a moment's work.
  std::unordered_map<const tree::DirO*, std::unordered_multimap<std::string_view, size_t>> wanted;
  for (size_t i = 0; i < paths.size(); ++i)
    if (const Place p = PlaceOf(root, paths[i], base_dir); p.dir != nullptr)
      wanted[p.dir].emplace(p.name, i);
  for (auto& [dir, names] : wanted)
    for (const tree::FileO* f = dir->FileF(); f != nullptr && !names.empty(); f = f->NextFile()) {
      // Of two files of one name, the first is the one a lookup finds.
      const auto [from, to] = names.equal_range(f->Name());
      for (auto at = from; at != to; ++at) files[at->second] = f;
      names.erase(from, to);
    }
  return files;
}

void MarkListed(const tree::DirO& root, std::span<const std::string> paths,
                std::string_view base_dir) {
  for (const tree::FileO* f : FilesAtPaths(root, paths, base_dir))
    if (f != nullptr) MarkPicked(*f);
}

}  // namespace xov::browser
