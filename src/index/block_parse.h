// One block of an index read into a directory: its entry lines up to and
// including the empty line that ends it, sizes found on the line or the next.
#pragma once

#include <string>

#include "index/input.h"
#include "tree/item.h"

namespace xov::index {

// A malformed size field: the reader's position just past the size line, and
// that line as read; `unpacked` when the position counts bytes of the text a
// compressed file unpacked to.
struct FormatError {
  uint64_t position;
  std::string line;
  bool unpacked = false;
};

class BlockParser {
 public:
  explicit BlockParser(InputO& f00) : f00_(f00) {}
  // Reads one block into `dir`, entry by entry in the file's order. Throws
  // FormatError when a size field is malformed.
  void ParseBlock(tree::DirP dir);

 private:
  InputO& f00_;
  std::string held_;  // an entry line whose size line is read after it
};

}  // namespace xov::index
