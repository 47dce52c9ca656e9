// The FILES.GET entry line a pick should give: the path, blanks up to
// column 39, ";" in column 40 (or right after a longer path), the
// description, CR LF.
#pragma once

#include <string>
#include <string_view>

namespace xov::test_support {

inline std::string EntryLine(std::string_view path, std::string_view desc) {
  std::string line(path);
  if (line.size() < 39) line.append(39 - line.size(), ' ');
  return line + ";" + std::string(desc) + "\r\n";
}

}  // namespace xov::test_support
