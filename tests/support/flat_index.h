// Index files of one directory holding a very large number of files, for
// the tests and benchmarks that walk, search or load a whole list: a
// numbered one whose every name a test can work out, and a varied one with
// realistic names and descriptions for the benchmarks. The same arguments
// always give the same bytes; a write error throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xov::test_support {

// One root directory holding `files` files named <letter><7 digits>.zip,
// the letters a to z in order, each with the description "File number N",
// LF line ends.
void WriteNumberedIndex(const std::string& path, int files);
// The name of file `i` of that index.
std::string NumberedName(int i, int files);

// What the varied index holds, so a benchmark knows where its targets are.
struct FlatIndex {
  uint64_t files = 0;
  uint64_t bytes = 0;
  uint64_t near_end = 0;  // 0-based entry whose name starts with 'z' and whose
                          // description holds kNeedle; no other entry has either
};

// In exactly one description (the near-end entry's).
inline constexpr std::string_view kNeedle = "needle";
// In no name and no description; starts with a common letter on purpose,
// so a search cannot skip the texts cheaply.
inline constexpr std::string_view kAbsent = "tetris";
// No name starts with this letter.
inline constexpr char kNoNameLetter = 'q';

// The varied index, the root block only: `files` file lines of names of
// 8-14 characters (first letters a-y without q), sizes of 1 to 7 digits,
// descriptions of 20-54 characters, CR LF line ends.
FlatIndex WriteFlatIndex(const std::string& path, uint64_t files);

}  // namespace xov::test_support
