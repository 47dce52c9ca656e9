// Index entry lines for fixtures, in the format's fixed columns: the name,
// a file's size ending in column 23, the description from column 26. A name
// too long for its size to follow takes a size line of its own.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace xov::test_support {

inline std::string IndexFile(std::string_view name, int64_t size, std::string_view desc,
                             std::string_view eol = "\r\n") {
  const std::string digits = std::to_string(size);
  std::string line(name);
  if (name.size() + 1 + digits.size() > 23) {
    // The description of such an entry would come from its own name line.
    if (!desc.empty()) throw std::logic_error("a long name's entry takes no description here");
    return line + std::string(eol) + std::string(23 - digits.size(), ' ') + digits +
           std::string(eol);
  }
  line.append(23 - digits.size() - name.size(), ' ');
  line += digits;
  if (!desc.empty()) line += "  " + std::string(desc);
  return line + std::string(eol);
}

inline std::string IndexDir(std::string_view name, std::string_view desc,
                            std::string_view eol = "\r\n") {
  std::string line(name);
  line += "/";
  if (line.size() < 25) line.append(25 - line.size(), ' ');
  return line + std::string(desc) + std::string(eol);
}

}  // namespace xov::test_support
