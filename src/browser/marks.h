// The pick marks: which files show that FILES.GET already holds them,
// either picked this run or listed there when the run started. The marks
// live in the browser's run-wide state and go with its reset.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tree/item.h"

namespace xov::browser {

// The mark's character (code page 437), drawn after a marked file's size.
inline constexpr uint8_t MarkChr = 251;

void MarkPicked(const tree::FileO& f);
bool IsMarked(const tree::FileO& f);
void Unmark(const tree::FileO& f);
// The file of the tree below `root` that `path` names, as an entry line
// gives it (`base_dir`, the directory's path, "/", the name): the first of
// that name in its directory; null when the path names none.
const tree::FileO* FileAtPath(const tree::DirO& root, std::string_view path,
                              std::string_view base_dir);
// FileAtPath for each of `paths`, in their order, with each directory's
// files walked once however many of them the paths name.
std::vector<const tree::FileO*> FilesAtPaths(const tree::DirO& root,
                                             std::span<const std::string> paths,
                                             std::string_view base_dir);
// Marks the files of the tree below `root` that `paths` name, each path as
// an entry line gives it: `base_dir`, the directory's path, "/", the name.
// A path that names no file of this tree marks nothing.
void MarkListed(const tree::DirO& root, std::span<const std::string> paths,
                std::string_view base_dir);

}  // namespace xov::browser
