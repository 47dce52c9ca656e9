// The set of marked files, and the mapping of listed paths onto the tree.
#include "browser/marks.h"

#include "browser/session.h"
#include "tree/find.h"

namespace xov::browser {

namespace {

const tree::FileO* FileAt(const tree::DirO& root, std::string_view path,
                          std::string_view base_dir) {
  if (!path.starts_with(base_dir)) return nullptr;
  path.remove_prefix(base_dir.size());
  // An entry line puts a slash after the base directory, so "/pubx/..."
  // is no path under "/pub".
  if (!path.starts_with('/')) return nullptr;
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return nullptr;
  const tree::DirO* dir = tree::LookupDir(root, path.substr(0, slash));
  return dir != nullptr ? tree::FileNamed(*dir, path.substr(slash + 1)) : nullptr;
}

}  // namespace

void MarkPicked(const tree::FileO& f) {
  Browser.Marked.insert(&f);
}

bool IsMarked(const tree::FileO& f) {
  const auto& marked = Browser.Marked;
  return !marked.empty() && marked.contains(&f);
}

void MarkListed(const tree::DirO& root, std::span<const std::string> paths,
                std::string_view base_dir) {
  for (const std::string& path : paths)
    if (const tree::FileO* f = FileAt(root, path, base_dir)) MarkPicked(*f);
}

}  // namespace xov::browser
