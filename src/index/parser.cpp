// The index parser: the root block, then one block per header line, each
// entry going straight into the tree. Lines are parsed where the reader
// holds them; only the rare entry whose size stands on the next line has
// its own line copied.
#include "index/parser.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "index/glyphs.h"
#include "index/size_field.h"

namespace xov::index {

namespace {
constexpr size_t kDescColumn = 26;
constexpr size_t kDescKept = 64;

// Index of the first blank of `line`, or its length when it has none.
size_t FirstBlank(std::string_view line) {
#if defined(__SSE2__)
  // Names are short: one 16-byte look usually finds the blank.
  if (line.size() >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data()));
    int hit = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    if (hit != 0) return static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hit)));
  }
#endif
  const void* blank = std::memchr(line.data(), ' ', line.size());
  return blank ? static_cast<size_t>(static_cast<const char*>(blank) - line.data()) : line.size();
}

// The reader's state for one parse: the reader and the copy of an entry
// line whose size line is read after it.
struct Parse {
  InputO& f00;
  std::string held;

  // Reads one block, up to and including its empty line, into `dir`.
  void ParseBlock(tree::DirP dir) {
    for (;;) {
      std::string_view line = f00.NextLine();
      if (line.empty()) return;
      size_t name_len = FirstBlank(line);
      bool blank = name_len < line.size();
      if (name_len > 0 && line[name_len - 1] == '/') {
        dir->AddDir(line.substr(0, name_len - 1), DescOf(line));
        continue;
      }
      std::string_view sizes = line;
      if (!blank || line.size() < kSizeColumn) {
        // The next line replaces the view, so the entry line is kept first.
        held.assign(line);
        line = held;
        sizes = f00.NextLine();
      }
      int64_t size = SizeValue(sizes);
      if (size < 0) throw FormatError{f00.Position(), std::string(sizes)};
      dir->AddFile(line.substr(0, name_len), DescOf(line), static_cast<int32_t>(size));
    }
  }

  static std::string_view DescOf(std::string_view line) {
    return line.size() >= kDescColumn ? line.substr(kDescColumn - 1, kDescKept)
                                      : std::string_view();
  }
};

// Closes the reader however the parse ends, and takes the hook off again.
struct CloseOnExit {
  InputO& f00;
  ~CloseOnExit() {
    f00.OnFill({});
    f00.Close();
  }
};
}  // namespace

void InitRoot(tree::RootO& root, InputO& f00, const LoadProgress& progress) {
  CloseOnExit closer{f00};
  root.Done();
  if (progress) f00.OnFill(progress);
  Parse parse{f00, {}};
  parse.ParseBlock(&root);
  for (;;) {
    std::string_view header = f00.NextLine();
    if (header.empty()) break;
    header.remove_suffix(1);  // the ":" after the path, whatever it is
    parse.ParseBlock(root.FindDir(header));
    if (header.empty()) break;
  }
}

std::string FormatErrorText(const FormatError& e) {
  std::string text = "File format error at position " + std::to_string(e.position) + ":\r\n";
  AppendVisible(text, e.line);
  text += "\r\n";
  return text;
}

}  // namespace xov::index
