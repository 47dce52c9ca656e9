// The parse of a big regular file on several threads: the file cut where a
// block starts, the parts parsed side by side, then linked in file order.
#pragma once

#include <cstdint>
#include <vector>

#include "index/input.h"
#include "index/parser.h"
#include "tree/item.h"

namespace xov::index {

// Up to `parts` - 1 places in the regular file `fd` of `size` bytes, rising,
// at which a header is due if the parse gets there: just past a line feed,
// an empty line and its line feed. With 0 in front and `size` at the end.
std::vector<uint64_t> BlockStarts(int fd, uint64_t size, unsigned parts);

// Parses the file `f00` has open into the empty `root`, on `threads`
// threads, giving the tree, the error and the check of the text read
// (`text`) that the parse in order gives. False, with `root` left empty,
// when the file shrank under the read (then only the parse in order can
// tell what the file held) or cannot be cut into parts. `f00` is not moved.
bool ParseInParallel(tree::RootO& root, InputO& f00, const LoadProgress& progress, unsigned threads,
                     Utf8Check& text);

}  // namespace xov::index
