// The size field of an index entry: the run of digits that ends in column 23.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace xov::index {

// The 1-based column in which the size field ends; an entry line shorter than
// that keeps its size on the next line.
inline constexpr size_t kSizeColumn = 23;

// The size that `line` holds in its size field, or nothing when the field is
// malformed: the digits left of column 23 back to the first non-digit, then
// column 23 itself (cut at the end of the line); at least one character,
// digits only, at most 2147483647.
std::optional<int32_t> SizeField(std::string_view line);
// The same as a plain number, -1 when malformed: what the parser calls once
// per entry (an optional comes back through memory, which shows there).
int64_t SizeValue(std::string_view line);
// The size field of a UTF-8 line whose columns count characters, -1 when
// malformed: the same field, ending in character column 23.
int64_t SizeByCharacters(std::string_view line);

}  // namespace xov::index
