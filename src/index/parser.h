// The index parser: reads a whole index through the line reader into the
// item tree, and words the one error it reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/encoding.h"
#include "index/block_parse.h"
#include "index/input.h"
#include "index/load_result.h"
#include "index/unpack.h"
#include "tree/item.h"

namespace xov::index {

// Told how far the load is; called at most once per piece the reader reads.
using LoadProgress = FillHook;

// When the parse runs on several threads: for a regular file of at least
// `from` bytes, on `threads` threads (0: as many as the machine has, up to
// four, or eight for a file of 32 MiB and more: the threads' parts of a
// smaller file are too short to pay for more). Below `from` one thread is
// faster than starting more. Compressed text that unpacks about as fast as
// it is parsed (zstd's) is parsed on threads beside the unpacking when
// its file holds at least half of `from`, cut into parts of about
// `stream_part` bytes as it comes (smaller in tests, to cut small texts).
struct Threading {
  uint64_t from = uint64_t{4} << 20;
  unsigned threads = 0;
  size_t stream_part = size_t{256} << 10;
};

// Reads the index or listing that `f00` has open into `root` (emptied
// first), then closes the reader, and answers what its text is most likely
// written in: UTF-8 when every line read is valid UTF-8 and some character
// is beyond ASCII, else code page 437; `result`, when given, is told what
// else the load found (whether it was a listing). Throws FormatError, after
// closing the reader, when a size field is malformed; UnpackError when
// compressed data is damaged or cut. Whether on one thread or several, the
// tree, its order, the answer and the error are the same. `progress` is
// told the bytes read so far, never fewer than it was told before.
console::Encoding InitRoot(tree::RootO& root, InputO& f00, const LoadProgress& progress = {},
                           const Threading& threading = {}, LoadResult* result = nullptr);

// The message for a format error: "File format error at position N:" (or,
// for compressed data, "at position N of the unpacked text:"), CR LF,
// the line with control bytes and bytes from 128 up shown as code page 437
// glyphs in UTF-8, CR LF.
std::string FormatErrorText(const FormatError& e);

// A size line read by character columns (`by_characters`, the first one)
// counts only in an index whose text is UTF-8; otherwise it is the error
// it would be by byte columns. Throws it then.
void ThrowUnlessUtf8(const std::optional<FormatError>& by_characters, const Utf8Check& text);

}  // namespace xov::index
