// The index parser: reads a whole index through the line reader into the
// item tree, and words the one error it reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "index/input.h"
#include "tree/item.h"

namespace xov::index {

// A malformed size field: the reader's position just past the size line, and
// that line as read.
struct FormatError {
  uint64_t position;
  std::string line;
};

// Told how far the load is; called at most once per piece the reader reads.
using LoadProgress = FillHook;

// Reads the index that `f00` has open into `root` (emptied first), then
// closes the reader. Throws FormatError, after closing the reader, when a
// size field is malformed.
void InitRoot(tree::RootO& root, InputO& f00, const LoadProgress& progress = {});

// The message for a format error: "File format error at position N:", CR LF,
// the line with control bytes and bytes from 128 up shown as code page 437
// glyphs in UTF-8, CR LF.
std::string FormatErrorText(const FormatError& e);

}  // namespace xov::index
