// Looking entries up across the whole tree: a search of every entry, and the
// lookup of a path that must not create anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tree/item.h"

namespace xov::tree {

// Every entry below `root` (directories and files, `root` itself not) whose
// description or name contains `s` (a-z either case), in the order the
// index lists them: the order they were made in, so a directory that a
// header created stands where that header is. `utf8`: the text is read as
// UTF-8, its letters beyond ASCII compared without case too.
std::vector<ItemP> FindAll(const DirO& root, std::string_view s, bool utf8 = false);

// The directory a slash-separated path leads to from `from`, or null; unlike
// FindDir it creates nothing. Empty segments are skipped.
const DirO* LookupDir(const DirO& from, std::string_view path);

// The first file of `dir` with exactly this name, or null.
const FileO* FileNamed(const DirO& dir, std::string_view name);

// The path of `f` as LookupDir and FileNamed read it back: `base_dir`, the
// directory's FName, "/", the name, all whole.
std::string PathOf(std::string_view base_dir, const FileO& f);

}  // namespace xov::tree
