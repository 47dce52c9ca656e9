// The pick list: this run's server's picks in FILES.GET, each with its size
// from the index, their number and total size in the title, in a window
// over the whole list area. Delete unpicks the pick under its bar; Enter
// chooses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "browser/backdrop.h"
#include "tree/item.h"

namespace xov::browser {

// Sizes as the window gives them: "512 B", "1.5 KB", "34.5 MB".
std::string SizeText(uint64_t bytes);

// The title: "12 picks, 34.5 MB", and how many sizes are unknown when some
// are ("3 picks, 1.0 KB, 1 size unknown").
std::string PickListTitle(size_t picks, uint64_t bytes, size_t unknown);

// Shows the picks until Esc, Alt-P or F9 (null) or Enter on a pick that
// names a file of the tree below `root` (that file); Enter on one that
// names none rings the bell. The rows beneath are redrawn on closing.
const tree::FileO* ShowPickList(const tree::DirO& root, Backdrop& back);

}  // namespace xov::browser
