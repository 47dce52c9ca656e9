// The index parser: the root block, then one block per header line, each
// entry going straight into the tree; a big file is parsed on several
// threads instead.
#include "index/parser.h"

#include <algorithm>
#include <string_view>
#include <thread>

#include "index/glyphs.h"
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

unsigned Threads(const Threading& threading, uint64_t size) {
  if (threading.threads != 0) return threading.threads;
  const unsigned most = size >= (uint64_t{32} << 20) ? 8u : 4u;
  return std::clamp(std::thread::hardware_concurrency(), 1u, most);
}
}  // namespace

console::Encoding InitRoot(tree::RootO& root, InputO& f00, const LoadProgress& progress,
                           const Threading& threading) {
  CloseOnExit closer{f00};
  root.Done();
  const unsigned threads = Threads(threading, f00.FSize());
  Utf8Check text;
  if (threads > 1 && f00.Regular() && f00.FSize() >= threading.from &&
      ParseInParallel(root, f00, progress, threads, text))
    return Guess(text);
  // A pipe, a small file, or a file that shrank under the threads.
  root.Done();
  if (progress) f00.OnFill(progress);
  ParseInOrder(root, f00);
  return Guess(f00.TextRead());
}

void ThrowUnlessUtf8(const std::optional<FormatError>& by_characters, const Utf8Check& text) {
  if (by_characters && !text.IsUtf8()) throw *by_characters;
}

std::string FormatErrorText(const FormatError& e) {
  std::string text = "File format error at position " + std::to_string(e.position) + ":\r\n";
  AppendVisible(text, e.line);
  text += "\r\n";
  return text;
}

}  // namespace xov::index
