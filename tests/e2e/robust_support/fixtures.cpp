// The flat index of the robustness tests.
#include "robust_support/fixtures.h"

#include <cstdio>
#include <stdexcept>

namespace xov::e2e::robust {

// The letter climbs evenly from a to z as i runs from 0 to files - 1, so seven-digit names sort in
// index order: 461539 of 1000000 gives m0461539.zip.
std::string FlatName(int i, int files) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%07d.zip",
                static_cast<char>('a' + static_cast<int64_t>(i) * 26 / files), i);
  return name;
}

void WriteFlatIndex(const std::string& path, int files) {
  std::string text;
  text.reserve(static_cast<size_t>(files) * 48);
  char line[96];
  for (int i = 0; i < files; ++i) {
    // Name and padded size together end in column 23; the remainder keeps sizes within five
    // digits.
    int n = std::snprintf(line, sizeof line, "%-12s%11d  File number %d\n",
                          FlatName(i, files).c_str(), i % 99991, i);
    text.append(line, static_cast<size_t>(n));
  }
  WriteWhole(path, text);
}

}  // namespace xov::e2e::robust
