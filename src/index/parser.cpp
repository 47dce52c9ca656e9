// The index parser: the root block, then one block per header line, each
// entry going straight into the tree; a big file is parsed on several
// threads instead.
#include "index/parser.h"

#include <algorithm>
#include <string_view>
#include <thread>

#include "index/glyphs.h"
#include "index/listing.h"
#include "index/parallel_parse.h"

namespace xov::index {

namespace {
// Closes the reader however the parse ends, and takes the hook off again.
struct CloseOnExit {
  InputO& f00;
  ~CloseOnExit() {
    f00.OnFill({});
    f00.Close();
  }
};

void ParseInOrder(tree::RootO& root, InputO& f00) {
  BlockParser parse(f00);
  try {
    parse.ParseBlock(&root);
    for (;;) {
      std::string_view header = f00.NextLine();
      if (header.empty()) break;
      header.remove_suffix(1);  // the ":" after the path, whatever it is
      parse.ParseBlock(root.FindDir(header));
      if (header.empty()) break;
    }
  } catch (const FormatError&) {
    // A line read by character columns before this one is the first error
    // unless the index is UTF-8.
    ThrowUnlessUtf8(parse.ByCharacters(), f00.TextRead());
    throw;
  }
  ThrowUnlessUtf8(parse.ByCharacters(), f00.TextRead());
}

console::Encoding Guess(const Utf8Check& text) {
  return text.IsUtf8() ? console::Encoding::Utf8 : console::Encoding::Cp437;
}

// Enough for blank lines and the two lines after them.
constexpr size_t kListingLook = 4096;
// Blank lines ahead of the look are passed over, this many bytes at most.
constexpr size_t kBlanksMost = 48 * 1024;

// What tells a listing from an index: the text from the start to
// kListingLook bytes past the blank lines that open it, and whether that is
// the whole file. It is cut there however much a read brings in, so that a
// file reads alike whatever its reads' size.
std::string_view ListingLook(InputO& f00, bool& whole) {
  size_t want = kListingLook;
  std::string_view ahead = f00.Ahead(want);
  for (;;) {
    const size_t text = ahead.find_first_not_of(" \t\r\n");
    // From the start of the first line that is not blank, or past all seen.
    const size_t from = text == std::string_view::npos ? ahead.size() : ahead.rfind('\n', text) + 1;
    const size_t need = std::min(from, kBlanksMost) + kListingLook;
    if (need <= want || ahead.size() < want) break;
    want = need;
    ahead = f00.Ahead(want);
  }
  whole = ahead.size() < want;
  return ahead.substr(0, want);
}

unsigned Threads(const Threading& threading, uint64_t size) {
  if (threading.threads != 0) return threading.threads;
  const unsigned most = size >= (uint64_t{32} << 20) ? 8u : 4u;
  return std::clamp(std::thread::hardware_concurrency(), 1u, most);
}
}  // namespace

console::Encoding InitRoot(tree::RootO& root, InputO& f00, const LoadProgress& given,
                           const Threading& threading, LoadResult* result) {
  // The figure never falls, not even when the threads give up and the
  // file is read again from its start.
  uint64_t shown = 0;
  LoadProgress progress;
  if (given)
    progress = [&](uint64_t read, uint64_t size) {
      shown = std::max(shown, read);
      given(shown, size);
    };
  CloseOnExit closer{f00};
  root.Done();
  LoadResult found;
  Utf8Check text;
  try {
    // A listing or an index: the first lines tell.
    bool whole = false;
    const std::string_view look = ListingLook(f00, whole);
    found.listing = IsListing(look, whole);
    const Packing packing = f00.Packed();
    const unsigned threads = Threads(threading, f00.FSize());
    // Text unpacked about as fast as it is parsed (zstd's) is parsed on
    // threads beside the unpacking; slower unpacking leaves the parse in
    // order waiting anyway, and the threads would only add their copies.
    const bool beside =
        packing == Packing::Zstd && f00.PackedSize() > 0 && f00.PackedSize() * 2 >= threading.from;
    if (threads > 1 && ((f00.Regular() && f00.FSize() >= threading.from) || beside) &&
        ParseInParallel(root, f00, progress, threads, threading.stream_part, found, text)) {
      if (result) *result = found;
      return Guess(text);
    }
    // A pipe, a small file, compressed data unpacked slower than zstd's, or
    // a file the threads could not finish (it shrank under them, or its
    // text needs the parse in order to tell where it ends).
    root.Done();
    // Compressed text comes at its unpacking's pace. zstd's is nearly the
    // parse's own, and the faults of small pages would set the pace there;
    // the others leave the parse waiting far longer than the faults take.
    root.FaultAhead(packing == Packing::None);
    root.HugePages(packing == Packing::None || packing == Packing::Zstd);
    const bool listing = found.listing;
    found = {};
    found.listing = listing;
    if (progress) f00.OnFill(progress);
    if (found.listing)
      ParseListing(root, f00, found);
    else
      ParseInOrder(root, f00);
  } catch (FormatError& e) {
    e.unpacked = f00.Packed() != Packing::None;
    // A damaged stream may unpack to text that breaks the format before
    // its checksum tells: the damage, where there is one, is the error.
    if (e.unpacked) f00.SkipToEnd();
    throw;
  }
  if (result) *result = found;
  return Guess(f00.TextRead());
}

void ThrowUnlessUtf8(const std::optional<FormatError>& by_characters, const Utf8Check& text) {
  if (by_characters && !text.IsUtf8()) throw *by_characters;
}

std::string FormatErrorText(const FormatError& e) {
  std::string text = "File format error at position " + std::to_string(e.position) +
                     (e.unpacked ? " of the unpacked text:\r\n" : ":\r\n");
  AppendVisible(text, e.line);
  text += "\r\n";
  return text;
}

}  // namespace xov::index
