// The parse of a big regular file on several threads: the file cut where a
// block starts, the parts parsed side by side, then linked in file order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "index/input.h"
#include "index/load_result.h"
#include "index/parser.h"
#include "tree/item.h"

namespace xov::index {

// Whether a part may start just past the line feed of `line` (the line as
// the reader hands it out) with a fresh entry of the block before it: the
// one thing the threads must know of a format beyond its parse (see
// MayCutAfter and ListingMayCutAfter, and docs/ARCHITECTURE.md).
using CutRule = bool (*)(std::string_view line);

// A place at which a part of the file starts: just past a line feed, with a
// header due there, or with the block before it going on.
struct Cut {
  uint64_t at;
  bool goes_on;
};

// Up to `parts` - 1 places in the regular file `fd` of `size` bytes, rising,
// where a part may start; with 0 in front and `size` at the end.
std::vector<Cut> Cuts(int fd, uint64_t size, unsigned parts, CutRule may_cut_after);

// Parses the index or, when `result` says so, the listing that `f00` has
// open into the empty `root`, on `threads` threads, giving the tree, the
// error, the result and the check of the text read (`text`) that the parse
// in order gives. `f00` holds a regular file, read by the threads where
// they cut it and not moved, or a compressed regular file, whose text is
// read in order and cut as it comes into parts of about `stream_part`
// bytes. False, with `root` left empty and
// `f00` as it was opened, when the file shrank under the read (then only
// the parse in order can tell what the file held) or cannot be cut into
// parts, or the threads cannot have their memory.
bool ParseInParallel(tree::RootO& root, InputO& f00, const LoadProgress& progress, unsigned threads,
                     size_t stream_part, LoadResult& result, Utf8Check& text);

}  // namespace xov::index
