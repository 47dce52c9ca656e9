// The block parser: lines are parsed where the reader holds them; only the
// rare entry whose size stands on the next line has its own line copied.
// Columns count bytes; a UTF-8 line whose size field is found only when
// they count characters (as most editors pad) is read that way.
#include "index/block_parse.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "index/size_field.h"
#include "index/utf8_check.h"

namespace xov::index {

namespace {
constexpr size_t kDescColumn = 26;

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

std::string_view DescOf(std::string_view line) {
  return line.size() >= kDescColumn ? line.substr(kDescColumn - 1) : std::string_view();
}

std::string_view DescByCharacters(std::string_view line) {
  return line.substr(CharacterOffset(line, kDescColumn - 1));
}
}  // namespace

void BlockParser::ParseBlock(tree::DirP dir) {
  for (;;) {
    std::string_view line = f00_.NextLine();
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
      held_.assign(line);
      line = held_;
      sizes = f00_.NextLine();
    }
    // A name alone on its line has its description on the size line, where
    // indexes put it; the name line's own column 26 is still the name.
    const std::string_view described = blank ? line : sizes;
    int64_t size = SizeValue(sizes);
    if (size >= 0) {
      dir->AddFile(line.substr(0, name_len), DescOf(described), static_cast<int32_t>(size));
      continue;
    }
    if (IsUtf8Text(sizes)) size = SizeByCharacters(sizes);
    if (size < 0) throw FormatError{f00_.Position(), std::string(sizes)};
    if (!by_characters_) by_characters_ = FormatError{f00_.Position(), std::string(sizes)};
    dir->AddFile(line.substr(0, name_len), DescByCharacters(described), static_cast<int32_t>(size));
  }
}

bool MayCutAfter(std::string_view line) {
  const size_t name_len = FirstBlank(line);
  if (name_len > 0 && line[name_len - 1] == '/') return true;
  return name_len < line.size() && line.size() >= kSizeColumn;
}

}  // namespace xov::index
