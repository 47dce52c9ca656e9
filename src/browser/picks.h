// The picks as the browser sees them: what the selection file gives (its
// unpick and the list of this server's picks, installed by the program),
// the path a file has there, and unpicking with its mark and its message.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/backdrop.h"
#include "tree/item.h"

namespace xov::browser {

// Takes a path's entry lines out of the selection file: "" or the reason.
using UnpickFn = std::function<std::string(std::string_view path)>;
// This run's server's picks in the selection file now, as their paths,
// each once: "" or the reason.
using PicksFn = std::function<std::string(std::vector<std::string>& paths)>;

// Installs the selection file's side; `base_dir` is the directory on the
// server that the tree's root stands for, in front of every path.
void InstallPickStore(UnpickFn unpick, PicksFn picks, std::string base_dir);
// Back to none: unpicking then fails and the list of picks is empty.
void ResetPickStore();

// The path a pick of `f` has in the selection file.
std::string PickPath(const tree::FileO& f);
// The file of the tree below `root` that a pick's path names, or null.
const tree::FileO* FileOfPick(const tree::DirO& root, std::string_view path);
// FileOfPick for each of `paths`, in their order, in one walk of each
// directory they name.
std::vector<const tree::FileO*> FilesOfPicks(const tree::DirO& root,
                                             std::span<const std::string> paths);

// Takes the pick of `path` out of the selection file and the marks off the
// files it names (`f` among them, when given). A failure rings the bell and
// is told in the message window over `back`; the marks then stay.
bool UnpickPath(const tree::DirO& root, std::string_view path, const tree::FileO* f,
                Backdrop* back);

// This run's server's picks now; a failure to read them is told as above
// and gives none.
std::vector<std::string> CurrentPicks(Backdrop* back);

}  // namespace xov::browser
