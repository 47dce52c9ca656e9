// One block of an index read into a directory: its entry lines up to and
// including the empty line that ends it, sizes found on the line or the next.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// Where the parse on several threads may cut a file (see
// docs/ARCHITECTURE.md, "Cutting a file for the threads"): true when, in
// whatever role the parse in order reads `line` (an entry line, the size
// line of the entry before it, a header), the line after it must begin a
// fresh entry. That holds for a directory entry and for a file entry that
// keeps its size on its own line; a file entry whose size is on the next
// line, and an empty line (after which a header is due), are no such
// place. `line` is as the reader hands it out: no line feed, no carriage
// returns. It follows ParseBlock's own tests and must change with them.
bool MayCutAfter(std::string_view line);

class BlockParser {
 public:
  explicit BlockParser(InputO& f00) : f00_(f00) {}
  // Reads one block into `dir`, entry by entry in the file's order. Throws
  // FormatError when a size field is malformed.
  void ParseBlock(tree::DirP dir);

  // The first size line whose field was found only by character columns,
  // as the error it is unless the whole index is UTF-8; the parse cannot
  // know that before its end, and only then may such a line count.
  const std::optional<FormatError>& ByCharacters() const { return by_characters_; }

 private:
  InputO& f00_;
  std::string held_;  // an entry line whose size line is read after it
  std::optional<FormatError> by_characters_;
};

}  // namespace xov::index
