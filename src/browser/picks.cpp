// The selection file's side of unpicking and listing picks, and the marks
// that go with them.
#include "browser/picks.h"

#include <utility>

#include "browser/marks.h"
#include "browser/message_window.h"
#include "tree/find.h"

namespace xov::browser {

namespace {

// Reaches the selection file only through the two callbacks in store, and uses the base directory
// beside them to turn files into paths and back. Without callbacks, unpicking fails with a reason
// and listing gives no picks. An empty string from a callback means success; any other is shown as
// the reason.
struct PickStore {
  UnpickFn unpick;
  PicksFn picks;
  std::string base_dir;
};
PickStore store;

}  // namespace

void InstallPickStore(UnpickFn unpick, PicksFn picks, std::string base_dir) {
  store = {std::move(unpick), std::move(picks), std::move(base_dir)};
}

void ResetPickStore() {
  store = {};
}

std::string PickPath(const tree::FileO& f) {
  return tree::PathOf(store.base_dir, f);
}

const tree::FileO* FileOfPick(const tree::DirO& root, std::string_view path) {
  return FileAtPath(root, path, store.base_dir);
}

std::vector<const tree::FileO*> FilesOfPicks(const tree::DirO& root,
                                             std::span<const std::string> paths) {
  return FilesAtPaths(root, paths, store.base_dir);
}

bool UnpickPath(const tree::DirO& root, std::string_view path, const tree::FileO* f,
                Backdrop* back) {
  const std::string reason = store.unpick ? store.unpick(path) : "no selection file";
  if (!reason.empty()) {
    ShowAppendFailure(reason, back);
    return false;
  }
  // Reached only after the store reported success, so a failed unpick keeps the mark.
  if (f != nullptr) Unmark(*f);
  // With two files of one name the path finds the first, which may not be f, so both are unmarked.
  if (const tree::FileO* named = FileOfPick(root, path)) Unmark(*named);
  return true;
}

std::vector<std::string> CurrentPicks(Backdrop* back) {
  std::vector<std::string> paths;
  if (!store.picks) return paths;
  if (const std::string reason = store.picks(paths); !reason.empty()) {
    ShowAppendFailure(reason, back);
    // Drops whatever the callback added before it failed.
    paths.clear();
  }
  return paths;
}

}  // namespace xov::browser
