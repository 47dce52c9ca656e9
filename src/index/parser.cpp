// The index parser: the root block, then one block per header line, each
// entry going straight into the tree. Three line buffers are reused for the
// whole file, so a line costs no allocation.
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
size_t FirstBlank(const std::string& line) {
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

// The reader's state for one parse: the reader and the reusable lines.
struct Parse {
  InputO& f00;
  std::string line;
  std::string size_line;

  // Reads one block, up to and including its empty line, into `dir`.
  void ParseBlock(tree::DirP dir) {
    for (;;) {
      f00.GetLine(line);
      if (line.empty()) return;
      size_t name_len = FirstBlank(line);
      bool blank = name_len < line.size();
      std::string_view name(line.data(), name_len);
      std::string_view desc;
      if (line.size() >= kDescColumn)
        desc = std::string_view(line).substr(kDescColumn - 1, kDescKept);
      if (!name.empty() && name.back() == '/') {
        name.remove_suffix(1);
        dir->AddDir(name, desc);
        continue;
      }
      const std::string* sizes = &line;
      if (!blank || line.size() < kSizeColumn) {
        f00.GetLine(size_line);
        sizes = &size_line;
      }
      std::optional<int32_t> size = SizeField(*sizes);
      if (!size) throw FormatError{f00.Position(), *sizes};
      dir->AddFile(name, desc, *size);
    }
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
  Parse parse{f00, {}, {}};
  parse.ParseBlock(&root);
  std::string header;
  for (;;) {
    f00.GetLine(header);
    if (header.empty()) break;
    header.pop_back();  // the ":" after the path, whatever it is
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
