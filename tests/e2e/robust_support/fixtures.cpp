// Index fixture writers for the robustness tests.
#include "robust_support/fixtures.h"

#include <cstdio>
#include <stdexcept>

namespace xov::e2e::robust {

std::string IndexFile(std::string_view name, int32_t size, std::string_view desc) {
  const std::string digits = std::to_string(size);
  std::string line(name);
  if (name.size() + 1 + digits.size() > 23) {
    if (!desc.empty()) throw std::logic_error("a long name's entry has no description here");
    return line + "\n" + std::string(23 - digits.size(), ' ') + digits + "\n";
  }
  line.append(23 - digits.size() - name.size(), ' ');
  line += digits;
  if (!desc.empty()) line += "  " + std::string(desc);
  return line + "\n";
}

std::string IndexDir(std::string_view name, std::string_view desc) {
  std::string line(name);
  line += "/";
  if (line.size() < 25) line.append(25 - line.size(), ' ');
  return line + std::string(desc) + "\n";
}

std::string EntryLine(std::string_view path, std::string_view desc) {
  std::string line(path);
  if (line.size() < 39) line.append(39 - line.size(), ' ');
  return line + ";" + std::string(desc) + "\r\n";
}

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
    int n = std::snprintf(line, sizeof line, "%-12s%11d  File number %d\n",
                          FlatName(i, files).c_str(), i % 99991, i);
    text.append(line, static_cast<size_t>(n));
  }
  WriteWhole(path, text);
}

}  // namespace xov::e2e::robust
